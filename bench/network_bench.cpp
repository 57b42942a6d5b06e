// The drop along the network: evaluating 100,000 rows as a branched tree and
// as one long chain, against update_total over the same rows; one size
// suggestion; and `tridano-cli network` against `tridano-cli show` on the
// same 100,000-row files, in time and in each process's peak memory.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bench_rows.h"
#include "calc/cable_table.h"
#include "calc/network.h"
#include "calc/network_tracker.h"
#include "calc/number.h"
#include "calc/row_form.h"
#include "calc/size_suggestion.h"
#include "calc/stage_list.h"
#include "calc/totals.h"
#include "project/project_context.h"
#include "project/project_file.h"

namespace {

using bench::network_row;
using bench::row_count;

std::vector<calc::stage_row> tree_rows() {
  std::vector<calc::stage_row> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) rows.push_back(bench::tree_row(i));
  return rows;
}

std::vector<calc::stage_row> chain_rows() {
  std::vector<calc::stage_row> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) {
    const QString from =
        i == 0 ? QStringLiteral("Transformer") : QStringLiteral("Board %1").arg(i - 1);
    rows.push_back(network_row(from, QStringLiteral("Board %1").arg(i), i));
  }
  return rows;
}

void evaluate_network_tree_100k(benchmark::State& state) {
  const auto rows = tree_rows();
  for (auto _ : state) {
    auto net = calc::evaluate_network(rows);
    benchmark::DoNotOptimize(net);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(evaluate_network_tree_100k)->Unit(benchmark::kMillisecond);

void evaluate_network_chain_100k(benchmark::State& state) {
  const auto rows = chain_rows();
  for (auto _ : state) {
    auto net = calc::evaluate_network(rows);
    benchmark::DoNotOptimize(net);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(evaluate_network_chain_100k)->Unit(benchmark::kMillisecond);

// The same rows already read: what a change costs once only the changed rows
// are read again.
void evaluate_read_network_tree_100k(benchmark::State& state) {
  const calc::network_rows rows(tree_rows());
  for (auto _ : state) {
    auto net = calc::evaluate_network(rows);
    benchmark::DoNotOptimize(net);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(evaluate_read_network_tree_100k)->Unit(benchmark::kMillisecond);

void evaluate_read_network_chain_100k(benchmark::State& state) {
  const calc::network_rows rows(chain_rows());
  for (auto _ : state) {
    auto net = calc::evaluate_network(rows);
    benchmark::DoNotOptimize(net);
  }
  state.SetItemsProcessed(state.iterations() * row_count);
}
BENCHMARK(evaluate_read_network_chain_100k)->Unit(benchmark::kMillisecond);

// One row appended to a 100,000-row list and the network asked for again.
void tracker_after_one_added_row_100k(benchmark::State& state) {
  calc::stage_list list;
  list.assign(calc::records_of(tree_rows()));
  calc::network_tracker tracker(list);
  list.set_observer(&tracker);
  tracker.current();
  int i = row_count;
  for (auto _ : state) {
    list.append(network_row(QStringLiteral("Board 7"), QStringLiteral("Board %1").arg(i), i));
    benchmark::DoNotOptimize(tracker.current());
    state.PauseTiming();
    list.remove({list.rows().back().id});
    tracker.current();
    state.ResumeTiming();
    ++i;
  }
  list.set_observer(nullptr);
}
BENCHMARK(tracker_after_one_added_row_100k)->Unit(benchmark::kMillisecond);

// The points worst first, as the network window lists them.
void worst_first_tree_100k(benchmark::State& state) {
  const auto net = calc::evaluate_network(tree_rows());
  for (auto _ : state) {
    auto order = calc::worst_first(net);
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(worst_first_tree_100k)->Unit(benchmark::kMillisecond);

// The same rows through the totals line, which reads two cells of each.
void update_total_tree_100k(benchmark::State& state) {
  const auto rows = calc::records_of(tree_rows());
  for (auto _ : state) {
    auto t = calc::update_total(rows);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(update_total_tree_100k)->Unit(benchmark::kMillisecond);

void suggest_size_one_stage(benchmark::State& state) {
  const calc::cable_table db;
  const calc::form_values v = bench::three_phase_stage();
  for (auto _ : state) {
    auto s = calc::suggest_size(v, db, calc::upstream_of(3.0), 5);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(suggest_size_one_stage)->Unit(benchmark::kMicrosecond);

#ifdef __linux__

// The command line's run on a file, as a process of its own: its wall time
// and its peak resident memory, with the output thrown away.
struct process_run {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
};

extern "C" char** environ;

process_run run_cli(const QStringList& args) {
  std::vector<QByteArray> bytes{QByteArrayLiteral(TRIDANO_CLI_PATH)};
  for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  process_run run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.peak_kib = usage.ru_maxrss;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// A project file of these rows, written once per benchmark.
class project_on_disk {
 public:
  explicit project_on_disk(const std::vector<calc::stage_row>& rows)
      : path_(dir_.filePath(QStringLiteral("network.tdn"))) {
    project::project_context context;
    context.project_name = QStringLiteral("Bench");
    (void)project::save_project_file(path_, context, rows);
  }
  const QString& path() const { return path_; }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// Each iteration one process; the time is the process's, and "peak_kib" the
// largest peak resident memory any of its runs reached.
void cli_command(benchmark::State& state, const char* command,
                 const std::vector<calc::stage_row>& rows) {
  const project_on_disk file(rows);
  long peak = 0;
  int status = -1;
  for (auto _ : state) {
    const process_run run = run_cli({QString::fromLatin1(command), file.path()});
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peak_kib);
    status = run.status;
  }
  state.counters["peak_kib"] = static_cast<double>(peak);
  state.counters["status"] = status;
}

void cli_show_chain_100k(benchmark::State& state) { cli_command(state, "show", chain_rows()); }
void cli_network_chain_100k(benchmark::State& state) {
  cli_command(state, "network", chain_rows());
}
void cli_show_tree_100k(benchmark::State& state) { cli_command(state, "show", tree_rows()); }
void cli_network_tree_100k(benchmark::State& state) { cli_command(state, "network", tree_rows()); }
BENCHMARK(cli_show_chain_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(cli_network_chain_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(cli_show_tree_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(cli_network_tree_100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

#endif

}  // namespace

BENCHMARK_MAIN();
