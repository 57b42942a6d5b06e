// update_total against the bare cost of reading its cell texts, and
// compute_stage per call.

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "calc/number.h"
#include "calc/stage.h"
#include "calc/totals.h"

namespace {

using bench::row_count;

// Builds row_count rows of fifteen cells in which only cells 11 and 12 hold numbers. Both
// 100,000-row benchmarks draw on it, so they read equal texts.
std::vector<QStringList> make_rows() {
  std::vector<QStringList> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) {
    QStringList r;
    for (int c = 0; c < 15; ++c) r << QStringLiteral("x");
    // The remainders make the values repeat at different periods: row 1000 gets 3 * 0.013 = 0.039
    // here and 96 * 0.0007 = 0.0672 in cell 12.
    r[11] = calc::fixed_text((i % 997) * 0.013, 2);
    r[12] = calc::fixed_text((i % 113) * 0.0007, 2);
    rows.push_back(r);
  }
  return rows;
}

void update_total_100k(benchmark::State& state) {
  // Built before the loop, so that making and converting the rows is not timed.
  const auto rows = calc::records_of(make_rows());
  for (auto _ : state) {
    auto t = calc::update_total(rows);
    benchmark::DoNotOptimize(t);
  }
  // Two texts per row, counted as in from_chars_200k, so the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * row_count * 2);
}
BENCHMARK(update_total_100k)->Unit(benchmark::kMillisecond);

// The floor: the same 200,000 texts, already as bytes, through from_chars.
void from_chars_200k(benchmark::State& state) {
  const auto rows = make_rows();
  std::vector<std::string> texts;
  texts.reserve(row_count * 2);
  for (const auto& r : rows) {
    texts.push_back(r[11].toStdString());
    texts.push_back(r[12].toStdString());
  }
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& t : texts) {
      // from_chars leaves its target unchanged when nothing parses, so such a text adds 0, not the
      // previous value.
      double v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * row_count * 2);
}
BENCHMARK(from_chars_200k)->Unit(benchmark::kMillisecond);

void compute_stage_call(benchmark::State& state) {
  calc::form_values v = bench::three_phase_stage();
  // Fills in what three_phase_stage leaves empty.
  v.from = QStringLiteral("Source");
  v.to = QStringLiteral("Load");
  v.size = QStringLiteral("95");
  v.mv_amp = QStringLiteral("0.347");
  for (auto _ : state) {
    auto row = calc::compute_stage(v);
    benchmark::DoNotOptimize(row);
  }
}
BENCHMARK(compute_stage_call)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
