// Sizing by both rules against the drop alone, and `check` over a
// 100,000-row project against `network` on the same file.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

#include "bench_rows.h"
#include "calc/cable_table.h"
#include "calc/rating_tables.h"
#include "calc/size_suggestion.h"
#include "calc/stage.h"
#include "cli/commands.h"
#include "project/project_file.h"

namespace {

using bench::row_count;
using bench::three_phase_stage;

void suggest_size_drop_only(benchmark::State& state) {
  const calc::cable_table db;
  const calc::form_values v = three_phase_stage();
  for (auto _ : state) {
    auto s = calc::suggest_size(v, db, calc::upstream_of(3.0), 5);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(suggest_size_drop_only)->Unit(benchmark::kMicrosecond);

void suggest_size_both_rules(benchmark::State& state) {
  const calc::cable_table db;
  const calc::rating_tables tables;
  const calc::form_values v = three_phase_stage();
  const calc::rating_rule rule{&tables, {}};
  for (auto _ : state) {
    auto s = calc::suggest_size(v, db, calc::upstream_of(3.0), 5, rule);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(suggest_size_both_rules)->Unit(benchmark::kMicrosecond);

// A project of 100,000 computed stages in a tree (point i fed from point
// (i - 1) / 4), sizes taking turns, saved once to a file of its own.
struct project_on_disk {
  QTemporaryDir dir;
  QString path;
  project_on_disk() {
    const calc::cable_table db;
    const QStringList sizes =
        *db.list_csa_options(QStringLiteral("Multi-Core"), QStringLiteral("Copper"));
    std::vector<QStringList> rows;
    rows.reserve(row_count);
    calc::form_values v = three_phase_stage();
    v.power = QStringLiteral("5");
    for (int i = 0; i < row_count; ++i) {
      v.from = i == 0 ? QStringLiteral("Transformer") : QStringLiteral("Board %1").arg((i - 1) / 4);
      v.to = QStringLiteral("Board %1").arg(i);
      v.size = sizes[i % sizes.size()];
      v.mv_amp = QString::number(
          *db.lookup_mv_amp(v.core_type, v.material, v.insulation, v.formation, v.size));
      rows.push_back(*calc::compute_stage(v));
    }
    path = dir.filePath(QStringLiteral("large.tdn"));
    (void)project::save_project_file(path, project::project_context{}, rows);
  }
};

const project_on_disk& large_project() {
  static const project_on_disk p;
  return p;
}

void run_command(benchmark::State& state, int (*command)(const QStringList&, cli::streams)) {
  const QString& path = large_project().path;
  for (auto _ : state) {
    QBuffer out_bytes, err_bytes, in, data_out;
    out_bytes.open(QIODevice::WriteOnly);
    err_bytes.open(QIODevice::WriteOnly);
    QTextStream out(&out_bytes), err(&err_bytes);
    const int status = command({path, QStringLiteral("--json")}, {out, err, in, data_out});
    out.flush();
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(out_bytes.size());
  }
}

void network_command_100k(benchmark::State& state) { run_command(state, cli::run_network); }
BENCHMARK(network_command_100k)->Unit(benchmark::kMillisecond);

void check_command_100k(benchmark::State& state) { run_command(state, cli::run_check); }
BENCHMARK(check_command_100k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
