// Saving and loading a 100,000-row project, each beside its yardstick: one
// plain write of the same bytes, and the JSON library's own tree parse.
//
//   project_bench                     the timings
//   project_bench --make FILE         writes the 100,000-row project to FILE
//   project_bench --load-peak FILE    loads FILE once and prints the memory it took

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "project/project_file.h"

namespace {

constexpr int row_count = 100'000;

std::vector<QStringList> make_rows() {
  std::vector<QStringList> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) {
    rows.push_back({QStringLiteral("Board %1").arg(i), QString::number(i + 1), "3-Phase", "400.0",
                    "0.8", "100.0 kW", "180.42", QString::number(1 + i % 4), " 95 Copper/XLPE",
                    "0.347", "50.0", "3.13", "0.78", "Multi-Core", "Flat"});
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

BENCHMARK(save_project)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_write)->Unit(benchmark::kMillisecond);
BENCHMARK(load_project)->Unit(benchmark::kMillisecond);
BENCHMARK(library_tree_parse)->Unit(benchmark::kMillisecond);

// The process's peak resident memory; 0 where the system does not tell.
long peak_kib() {
#ifdef Q_OS_UNIX
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#else
  return 0;
#endif
}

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
