// The network window open over a 100,000-row table: one row added, and the
// window's refresh (the worker's network, worst-first list, profile) with
// the repaint of its list and picture.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <memory>

#include "app/drop_profile_view.h"
#include "app/network_window.h"
#include "app/stage_table_model.h"
#include "bench_rows.h"
#include "calc/number.h"
#include "calc/stage_list.h"

namespace {

using bench::row_count;
using bench::tree_row;

struct open_window {
  calc::stage_list list;
  std::unique_ptr<stage_table_model> model;
  std::unique_ptr<network_window> window;

  open_window() {
    std::vector<calc::stage_row> rows;
    rows.reserve(row_count);
    for (int i = 0; i < row_count; ++i) rows.push_back(tree_row(i));
    list.assign(calc::records_of(std::move(rows)));
    model = std::make_unique<stage_table_model>(list);
    window = std::make_unique<network_window>(*model, nullptr);
    window->show();
    settle();
  }
  // Runs the event loop until the table's worker has evaluated the network
  // of the rows as they stand and the window shows it.
  void settle() const {
    do QCoreApplication::processEvents();
    while (!model->network_shown());
  }
};

// The row is appended; the event loop then runs until the worker's network
// is in and the window has shown it, with the repaint of what it changed,
// the list and the picture (on the UI thread, the refresh and the repaint).
void BM_network_window_after_one_added_row_100k(benchmark::State& state) {
  open_window w;
  int i = row_count;
  for (auto _ : state) {
    w.list.append(tree_row(i++));
    w.settle();
    state.PauseTiming();
    w.list.remove({w.list.rows().back().id});
    w.settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_network_window_after_one_added_row_100k)->Unit(benchmark::kMillisecond);

// Its parts: the repaint of the list and that of the picture.
void BM_network_window_repaint_list_100k(benchmark::State& state) {
  open_window w;
  for (auto _ : state) w.window->points_view()->viewport()->repaint();
}
BENCHMARK(BM_network_window_repaint_list_100k)->Unit(benchmark::kMillisecond);

void BM_network_window_repaint_profile_100k(benchmark::State& state) {
  open_window w;
  for (auto _ : state) w.window->profile()->repaint();
}
BENCHMARK(BM_network_window_repaint_profile_100k)->Unit(benchmark::kMillisecond);

// The picture drawn into an image of its own, without the window system's
// backing store and its flush.
void BM_network_window_draw_profile_100k(benchmark::State& state) {
  open_window w;
  QImage image(w.window->profile()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) w.window->profile()->render(&image);
}
BENCHMARK(BM_network_window_draw_profile_100k)->Unit(benchmark::kMillisecond);

// The refresh alone, without the list's change.
void BM_network_window_refresh_100k(benchmark::State& state) {
  open_window w;
  for (auto _ : state) w.window->refresh();
}
BENCHMARK(BM_network_window_refresh_100k)->Unit(benchmark::kMillisecond);

}  // namespace
