// The main window: start-up against an empty window of the same size, and
// with 100,000 rows in the table one add_stage, select all and DELETE; a
// load and a save of 100,000 rows with the UI thread's longest block.

#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/stage_table_model.h"
#include "calc/totals.h"
#include "project/project_file.h"
#include "scripted_dialogs.h"

namespace {

// Bytes in use on the heap; 0 where the C library does not say.
std::size_t heap_in_use() {
#if defined(__GLIBC__)
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

// Notes the first paint event a widget receives.
struct paint_watch : QObject {
  bool painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return false;
  }
};

void show_until_painted(QWidget& widget) {
  paint_watch watch;
  widget.installEventFilter(&watch);
  widget.show();
  while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  widget.removeEventFilter(&watch);
}

double seconds_for(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both windows are built, shown and painted in every iteration; the reported
// time is the main window's, the counter `ratio` its share against the empty one.
void BM_startup_against_empty_window(benchmark::State& state) {
  scripted_dialogs boxes;
  double window_total = 0, empty_total = 0;
  for (auto _ : state) {
    const double empty = seconds_for([] {
      QWidget plain;
      plain.resize(1350, 950);
      show_until_painted(plain);
    });
    const double window = seconds_for([&] {
      main_window w(boxes, {QStringLiteral("tridano.exe")});
      show_until_painted(w);
    });
    QCoreApplication::processEvents();
    window_total += window;
    empty_total += empty;
    state.SetIterationTime(window);
  }
  state.counters["empty_ms"] = 1000 * empty_total / static_cast<double>(state.iterations());
  state.counters["ratio"] = window_total / empty_total;
}
BENCHMARK(BM_startup_against_empty_window)->UseManualTime()->Unit(benchmark::kMillisecond);

calc::stage_row sample_row(int i) {
  return {QStringLiteral("Board %1").arg(i),
          QStringLiteral("Load %1").arg(i),
          QStringLiteral("3-Phase"),
          QStringLiteral("400.0"),
          QStringLiteral("0.8"),
          QStringLiteral("100.0 kW"),
          QStringLiteral("180.42"),
          QStringLiteral("1"),
          QStringLiteral(" 95 Copper/XLPE"),
          QStringLiteral("0.347"),
          QStringLiteral("50.0"),
          QStringLiteral("3.13"),
          QStringLiteral("0.78"),
          QStringLiteral("Multi-Core"),
          QStringLiteral("Flat")};
}

// A project file of `count` rows, written once per run.
QString project_with_rows(int count) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("rows-%1.tdn").arg(count));
  if (QFileInfo::exists(path)) return path;
  std::vector<QStringList> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(sample_row(i));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  file.write(project::write_project({}, rows));
  return path;
}

QTableView* table_of(main_window& w) { return w.findChild<QTableView*>(QStringLiteral("tree")); }
QPushButton* button_of(main_window& w, const char* name) {
  return w.findChild<QPushButton*>(QLatin1String(name));
}

// Opens the project of `count` rows through "Load Project", as a user does,
// up to the table taking edits again.
void load_rows(main_window& w, scripted_dialogs& boxes, int count) {
  boxes.paths.push_back(project_with_rows(count));
  button_of(w, "load_btn")->click();
  QCoreApplication::processEvents();
  while (w.busy_with_files()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The UI thread's busy time from start() on: the time it does not spend
// waiting for events in the event dispatcher, and the longest stretch of it
// without such a wait.
class ui_busy {
 public:
  ui_busy() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &hook_, [this] {
      if (!running_) return;
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - stretch_start_);
      busy_ += now - stretch_start_;
      blocked_ = true;
    });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &hook_, [this] {
      if (!running_ || !blocked_) return;
      stretch_start_ = clock_.nsecsElapsed();
      blocked_ = false;
    });
  }
  void start() {
    clock_.start();
    busy_ = longest_ = stretch_start_ = 0;
    blocked_ = false;
    running_ = true;
  }
  // Ends the measurement: seconds busy in all, and in the longest stretch.
  std::pair<double, double> stop() {
    if (!blocked_) {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - stretch_start_);
      busy_ += now - stretch_start_;
    }
    running_ = false;
    return {static_cast<double>(busy_) * 1e-9, static_cast<double>(longest_) * 1e-9};
  }

 private:
  QObject hook_;
  QElapsedTimer clock_;
  qint64 busy_ = 0, longest_ = 0, stretch_start_ = 0;
  bool blocked_ = false, running_ = false;
};

// Runs the events, waiting for them, until the table shows the network of
// its rows as they stand.
void until_network_shown(main_window& w) {
  const auto* model = dynamic_cast<const stage_table_model*>(
      w.findChild<QTableView*>(QStringLiteral("tree"))->model());
  QCoreApplication::processEvents();
  while (!model->network_shown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<main_window> window_with_rows(scripted_dialogs& boxes, int count,
                                              double* bytes_per_row) {
  auto w = std::make_unique<main_window>(boxes, QStringList{QStringLiteral("tridano.exe")});
  show_until_painted(*w);
  project_with_rows(count);
  const std::size_t heap_before = heap_in_use();
  load_rows(*w, boxes, count);
  if (bytes_per_row) *bytes_per_row = static_cast<double>(heap_in_use() - heap_before) / count;
  QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("ent_p_val")), QStringLiteral("100"));
  return w;
}

// One add_stage (compute, place the row, recompute the totals line) and the
// event processing that repaints what changed and shows the network of the
// rows, with 100,000 rows already there: the UI thread's time, without its
// waits for the network's worker. longest_block_ms: the longest the UI
// thread went without looking for events, the worst of all iterations.
// bytes_per_row: heap growth per row held by list and view.
void BM_add_stage_with_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  double bytes_per_row = 0;
  auto w = window_with_rows(boxes, 100000, &bytes_per_row);
  until_network_shown(*w);
  QPushButton* add = button_of(*w, "add_btn");
  ui_busy busy;
  double longest = 0;
  for (auto _ : state) {
    busy.start();
    add->click();
    until_network_shown(*w);
    const auto [total, stretch] = busy.stop();
    longest = std::max(longest, stretch);
    state.SetIterationTime(total);
  }
  state.counters["longest_block_ms"] = 1000 * longest;
  state.counters["bytes_per_row"] = bytes_per_row;
  state.counters["boxes"] = static_cast<double>(boxes.shown.size());
}
BENCHMARK(BM_add_stage_with_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// The worst case of the same: the whole visible table and the totals line
// repainted after each add, as when the added row is in view.
void BM_add_stage_with_100k_rows_full_repaint(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QPushButton* add = button_of(*w, "add_btn");
  QWidget* totals = w->findChild<QWidget*>(QStringLiteral("total_label"));
  for (auto _ : state) {
    add->click();
    table_of(*w)->viewport()->repaint();
    totals->repaint();
  }
}
BENCHMARK(BM_add_stage_with_100k_rows_full_repaint)->Unit(benchmark::kMillisecond);

// "ADD / Update" with one row of 100,000 selected: the row takes the panel's
// cells, the totals line is formed again and what changed is repainted. The
// selection and its copy into the panel are not timed.
// As for the add, the UI thread's time up to the network of the rows shown.
void BM_update_row_with_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QTableView* table = table_of(*w);
  QPushButton* add = button_of(*w, "add_btn");
  ui_busy busy;
  double longest = 0;
  for (auto _ : state) {
    table->selectRow(50000);
    until_network_shown(*w);
    busy.start();
    add->click();
    until_network_shown(*w);
    const auto [total, stretch] = busy.stop();
    longest = std::max(longest, stretch);
    state.SetIterationTime(total);
  }
  state.counters["longest_block_ms"] = 1000 * longest;
  if (table->model()->rowCount() != 100000) state.SkipWithError("a row was added");
  state.counters["boxes"] = static_cast<double>(boxes.shown.size());
}
BENCHMARK(BM_update_row_with_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+A on the table with 100,000 rows, up to the copy of the first row
// into the panel that the selection change brings.
void BM_select_all_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QTableView* table = table_of(*w);
  table->setFocus();
  for (auto _ : state) {
    table->clearSelection();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
  if (table->selectionModel()->selectedRows().size() != 100000)
    state.SkipWithError("not all selected");
}
BENCHMARK(BM_select_all_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// "DELETE" with all 100,000 rows selected, up to the empty table and totals.
void BM_delete_all_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QTableView* table = table_of(*w);
  QPushButton* erase = button_of(*w, "delete_btn");
  for (auto _ : state) {
    load_rows(*w, boxes, 100000);
    table->selectAll();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    erase->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
  }
  if (table->model()->rowCount() != 0) state.SkipWithError("rows left");
}
BENCHMARK(BM_delete_all_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Time of one call with the event processing that follows it, in seconds.
double timed_with_events(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

QAction* action_of(main_window& w, const char* name) {
  return w.findChild<QAction*>(QLatin1String(name));
}

// "RESET" with 100,000 rows, up to the empty table and totals; its undo
// (not timed) brings the rows back for the next iteration.
void BM_reset_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QPushButton* reset = button_of(*w, "reset_btn");
  QAction* undo = action_of(*w, "undo_action");
  for (auto _ : state) {
    state.SetIterationTime(timed_with_events([reset] { reset->click(); }));
    undo->trigger();
    QCoreApplication::processEvents();
  }
  if (table_of(*w)->model()->rowCount() != 100000) state.SkipWithError("rows not back");
}
BENCHMARK(BM_reset_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+Z after "RESET" of 100,000 rows, up to the whole table and totals
// back; the RESET itself is not timed.
void BM_undo_reset_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QPushButton* reset = button_of(*w, "reset_btn");
  QAction* undo = action_of(*w, "undo_action");
  for (auto _ : state) {
    reset->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(timed_with_events([undo] { undo->trigger(); }));
  }
  if (table_of(*w)->model()->rowCount() != 100000) state.SkipWithError("rows not back");
}
BENCHMARK(BM_undo_reset_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+Z after "DELETE" of all 100,000 rows selected; the delete is not timed.
void BM_undo_delete_all_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QTableView* table = table_of(*w);
  QPushButton* erase = button_of(*w, "delete_btn");
  QAction* undo = action_of(*w, "undo_action");
  for (auto _ : state) {
    table->selectAll();
    QCoreApplication::processEvents();
    erase->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(timed_with_events([undo] { undo->trigger(); }));
  }
  if (table->model()->rowCount() != 100000) state.SkipWithError("rows not back");
}
BENCHMARK(BM_undo_delete_all_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// The UI thread's turns of the event loop while a click's work goes on:
// the click itself is one, then events are run without waiting for them,
// one turn a call, until `finished` holds. Timed call by call, so that work
// done inside a wait for events is counted too.
struct turns {
  double whole = 0;    // seconds from the click to `finished`
  double longest = 0;  // seconds of the longest turn
};
turns click_and_run(QPushButton* button, const std::function<bool()>& finished) {
  QElapsedTimer whole;
  whole.start();
  turns out;
  button->click();
  out.longest = static_cast<double>(whole.nsecsElapsed()) * 1e-9;
  while (!finished()) {
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    out.longest = std::max(out.longest, static_cast<double>(turn.nsecsElapsed()) * 1e-9);
  }
  out.whole = static_cast<double>(whole.nsecsElapsed()) * 1e-9;
  return out;
}

// True once the window shows all `count` rows of a load with their totals
// and network, and takes edits again.
bool load_finished(main_window& w, int count) {
  QTableView* table = table_of(w);
  const auto* model = dynamic_cast<const stage_table_model*>(table->model());
  return table->model()->rowCount() == count && model->network_shown() && !w.busy_with_files() &&
         table->isEnabled() && button_of(w, "add_btn")->isEnabled();
}

// "Load Project" of a 100,000-row file into an empty table, from the click
// to the rows, totals and network shown and the table taking edits again:
// the whole time, and as longest_turn_ms the longest turn of the UI
// thread's event loop in any iteration. Its undo (not timed) empties the
// table for the next one.
void BM_load_100k_rows_ui_thread(benchmark::State& state) {
  scripted_dialogs boxes;
  main_window w(boxes, {QStringLiteral("tridano.exe")});
  show_until_painted(w);
  const QString path = project_with_rows(100000);
  QAction* undo = action_of(w, "undo_action");
  double longest = 0;
  for (auto _ : state) {
    boxes.paths.push_back(path);
    const turns t =
        click_and_run(button_of(w, "load_btn"), [&w] { return load_finished(w, 100000); });
    state.SetIterationTime(t.whole);
    longest = std::max(longest, t.longest);
    undo->trigger();
    while (!load_finished(w, 0)) QCoreApplication::processEvents();
  }
  state.counters["longest_turn_ms"] = 1000 * longest;
  if (!boxes.shown.empty()) state.SkipWithError("a box was shown");
}
BENCHMARK(BM_load_100k_rows_ui_thread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// "Save Project" of 100,000 rows, from the click to the box that says the
// project was saved and the window taking edits again: the whole time and
// the longest turn, as for the load.
void BM_save_100k_rows_ui_thread(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  until_network_shown(*w);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("saved.tdn"));
  double longest = 0;
  for (auto _ : state) {
    boxes.paths.push_back(path);
    const std::size_t boxes_before = boxes.shown.size();
    const turns t = click_and_run(button_of(*w, "save_btn"), [&] {
      return boxes.shown.size() > boxes_before && !w->busy_with_files() &&
             button_of(*w, "add_btn")->isEnabled();
    });
    state.SetIterationTime(t.whole);
    longest = std::max(longest, t.longest);
  }
  state.counters["longest_turn_ms"] = 1000 * longest;
  state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
  if (boxes.shown.back().kind != box_kind::info) state.SkipWithError("the save failed");
}
BENCHMARK(BM_save_100k_rows_ui_thread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The recovery file of a 100,000-row project: after one change, the
// longest turn of the event loop while the recovery write falls due (the
// rows handed to the store's thread, which serialises and writes them).
void BM_recovery_write_longest_turn_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  QTemporaryDir data;
  window_options options;
  options.recovery_folder = data.path();
  main_window w(boxes, {QStringLiteral("tridano.exe")}, options);
  show_until_painted(w);
  load_rows(w, boxes, 100000);
  QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("ent_p_val")), QStringLiteral("100"));
  QPushButton* add = button_of(w, "add_btn");
  for (auto _ : state) {
    add->click();
    QCoreApplication::processEvents();
    double longest = 0;
    QElapsedTimer window;
    window.start();
    while (window.elapsed() < 700) {
      QElapsedTimer turn;
      turn.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      longest = std::max(longest, static_cast<double>(turn.nsecsElapsed()) * 1e-9);
    }
    state.SetIterationTime(longest);
  }
}
BENCHMARK(BM_recovery_write_longest_turn_100k_rows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The part of the recovery write that runs on the UI thread: the records
// of 100,000 rows handed over, sharing their cells with the table.
void BM_recovery_snapshot_100k_rows(benchmark::State& state) {
  calc::stage_list list;
  for (int i = 0; i < 100000; ++i) list.append(sample_row(i));
  for (auto _ : state) {
    std::vector<calc::stage_record> records;
    records.reserve(list.rows().size());
    for (const calc::stage_list_row& row : list.rows()) records.push_back(row.stage);
    benchmark::DoNotOptimize(records.data());
    state.PauseTiming();
    records = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_recovery_snapshot_100k_rows)->Unit(benchmark::kMillisecond);

// The totals alone over 100,000 rows, to show how much of an add they take.
void BM_update_total_100k_rows(benchmark::State& state) {
  std::vector<calc::stage_record> rows;
  for (int i = 0; i < 100000; ++i) rows.emplace_back(sample_row(i));
  for (auto _ : state) benchmark::DoNotOptimize(calc::update_total(rows));
}
BENCHMARK(BM_update_total_100k_rows)->Unit(benchmark::kMillisecond);

}  // namespace
