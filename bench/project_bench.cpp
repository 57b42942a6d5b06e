// Saving and loading a 100,000-row project, each beside its yardstick: one
// plain write of the same bytes, and the JSON library's own tree parse; and
// the peak memory of a load against the file's size, for that project and for
// a file whose one ignored member is a long string (each load in a process of
// its own, so that nothing else is counted).
//
//   project_bench                            the timings and the peaks
//   project_bench --make FILE                writes the 100,000-row project to FILE
//   project_bench --make-ignored FILE MIB    writes an empty project with an ignored
//                                            member of MIB mebibytes to FILE
//   project_bench --load-peak FILE           loads FILE once and prints the memory it took

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "bench_rows.h"
#include "peak_memory.h"
#include "project/project_file.h"

namespace {

using bench::row_count;

std::vector<QStringList> make_rows() {
  std::vector<QStringList> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) {
    rows.push_back(bench::saved_row(i));
  }
  return rows;
}

project::project_context make_context() {
  project::project_context context;
  context.project_name = QStringLiteral("Benchmark plant");
  return context;
}

struct fixture {
  QTemporaryDir dir;
  std::vector<QStringList> rows = make_rows();
  project::project_context context = make_context();
  QByteArray bytes = project::write_project(context, rows);
  QString path = dir.filePath("bench.tdn");

  fixture() {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
  }
};

fixture& shared() {
  static fixture f;
  return f;
}

void save_project(benchmark::State& state) {
  fixture& f = shared();
  for (auto _ : state) {
    auto saved = project::save_project_file(f.path, f.context, f.rows);
    if (!saved) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void plain_write(benchmark::State& state) {
  fixture& f = shared();
  const QString path = f.dir.filePath("plain.tdn");
  for (auto _ : state) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size())
      state.SkipWithError("write failed");
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void load_project(benchmark::State& state) {
  fixture& f = shared();
  for (auto _ : state) {
    auto loaded = project::load_project_file(f.path);
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void library_tree_parse(benchmark::State& state) {
  fixture& f = shared();
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(f.bytes.constData(), f.bytes.constData() + f.bytes.size());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

double seconds_for(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each pair in turn, so that a busy machine slows both alike: the reported
// time is the first's, the counter `ratio` its share of the second's time
// (at most 0.5 is the aim for the load).
void in_turns(benchmark::State& state, const std::function<void()>& ours,
              const std::function<void()>& yardstick) {
  double ours_total = 0, yardstick_total = 0;
  for (auto _ : state) {
    const double a = seconds_for(ours);
    const double b = seconds_for(yardstick);
    state.SetIterationTime(a);
    ours_total += a;
    yardstick_total += b;
  }
  state.counters["ratio"] = ours_total / yardstick_total;
}

void load_against_tree_parse(benchmark::State& state) {
  fixture& f = shared();
  in_turns(
      state,
      [&] {
        auto loaded = project::load_project_file(f.path);
        if (!loaded) std::abort();
        benchmark::DoNotOptimize(loaded);
      },
      [&] {
        auto doc = nlohmann::json::parse(f.bytes.constData(), f.bytes.constData() + f.bytes.size());
        benchmark::DoNotOptimize(doc);
      });
}

void save_against_plain_write(benchmark::State& state) {
  fixture& f = shared();
  const QString plain = f.dir.filePath("plain.tdn");
  in_turns(
      state,
      [&] {
        if (!project::save_project_file(f.path, f.context, f.rows)) std::abort();
      },
      [&] {
        QFile file(plain);
        if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size()) std::abort();
      });
}

// The peak resident memory that one load added, in KiB, as a child process
// running --load-peak tells it; -1 when it failed.
long child_load_peak_kib(const QString& program, const QString& path) {
  QProcess child;
  child.start(program, {QStringLiteral("--load-peak"), path});
  if (!child.waitForFinished(-1) || child.exitCode() != 0) return -1;
  const QByteArray out = child.readAllStandardOutput();
  const qsizetype at = out.lastIndexOf("taken by the load ");
  return at < 0 ? -1 : out.mid(at + 18).split(' ').front().toLong();
}

QString& program_path() {
  static QString path;
  return path;
}

bool write_ignored_member_file(const QString& path, qint64 mebibytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray piece(1 << 20, 'x');
  bool ok = f.write("{\"note\": \"") == 10;
  for (qint64 i = 0; ok && i < mebibytes; ++i) ok = f.write(piece) == piece.size();
  return ok && f.write("\", \"table_data\": []}") > 0;
}

// Counters: the file's size, the load's peak and their ratio (at most 2 is the aim).
void report_peak(benchmark::State& state, const QString& path) {
  long peak = 0;
  for (auto _ : state) peak = child_load_peak_kib(program_path(), path);
  if (peak < 0) state.SkipWithError("the child load failed");
  const double file_kib = static_cast<double>(QFileInfo(path).size()) / 1024.0;
  state.counters["file_MiB"] = file_kib / 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  state.counters["peak_per_file_size"] = static_cast<double>(peak) / file_kib;
}

void load_peak_rows(benchmark::State& state) { report_peak(state, shared().path); }

void load_peak_ignored_string(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ignored.tdn");
  if (!write_ignored_member_file(path, state.range(0))) {
    state.SkipWithError("cannot write the file");
    return;
  }
  report_peak(state, path);
}

BENCHMARK(save_project)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_write)->Unit(benchmark::kMillisecond);
BENCHMARK(load_project)->Unit(benchmark::kMillisecond);
BENCHMARK(library_tree_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(load_against_tree_parse)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(save_against_plain_write)->UseManualTime()->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(load_peak_rows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(load_peak_ignored_string)->Arg(512)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
    auto saved =
        project::save_project_file(QString::fromLocal8Bit(argv[2]), make_context(), make_rows());
    return saved ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) {
    const long before = peak_kib();
    auto loaded = project::load_project_file(QString::fromLocal8Bit(argv[2]));
    if (!loaded) return 1;
    const long after = peak_kib();
    std::printf("rows %zu, peak before %ld KiB, peak after %ld KiB, taken by the load %ld KiB\n",
                loaded->rows.size(), before, after, after - before);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--make-ignored") == 0) {
    return write_ignored_member_file(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3])) ? 0 : 1;
  }
  program_path() = QString::fromLocal8Bit(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
