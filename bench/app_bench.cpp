// The main window: start-up against an empty window of the same size, and
// with 100,000 rows in the table one add_stage, select all and DELETE; a
// load and a save of 100,000 rows with the UI thread's longest block.

#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

// The event loop's turns from a change to the network of the rows shown
// and nothing more to do. A turn is one pass of the loop: it looks for input
// once, then handles what is due (posted events, timers, the worker's
// result); input that arrives meanwhile waits for the next turn. Each pass
// is run without waiting and timed whole; while nothing is due the thread
// sleeps between passes, untimed. (The dispatcher's aboutToBlock and awake
// signals do not bracket a pass's handling: the GLib dispatcher emits them
// around its whole pass, its wait included.)
struct turns {
  double busy = 0;         // seconds of all turns
  double longest = 0;      // seconds of the longest turn
  double longest_cpu = 0;  // the UI thread's processor seconds in that turn
};

// The calling thread's processor time in seconds; 0 where the system does
// not say. Beside a turn's own time, it tells how much of it other
// processes of a loaded machine took.
double thread_cpu_seconds() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
#else
  return 0;
#endif
}

// The turns until `finished` holds once nothing more is due.
turns turns_until(const std::function<bool()>& finished) {
  QEventLoop loop;
  turns seen;
  for (;;) {
    QElapsedTimer turn;
    turn.start();
    const double cpu_before = thread_cpu_seconds();
    const bool handled = loop.processEvents(QEventLoop::AllEvents);
    const double seconds = static_cast<double>(turn.nsecsElapsed()) * 1e-9;
    if (handled) {
      seen.busy += seconds;
      if (seconds > seen.longest) {
        seen.longest = seconds;
        seen.longest_cpu = thread_cpu_seconds() - cpu_before;
      }
    } else if (finished()) {
      return seen;
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

turns turns_until_network_shown(main_window& w) {
  const auto* model = dynamic_cast<const stage_table_model*>(table_of(w)->model());
  return turns_until([model] { return model->network_shown(); });
}

// The button clicked in a turn of its own, as a user's click is handled,
// and the turns that follow.
turns turns_of_click(main_window& w, QPushButton* button) {
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  return turns_until_network_shown(w);
}

// Runs the events until the table shows the network of its rows as they
// stand, untimed.
void until_network_shown(main_window& w) { (void)turns_until_network_shown(w); }

// The longest turns of all iterations, in ms: their median and the worst,
// and the median of the processor time the UI thread spent in them.
void count_longest_turns(benchmark::State& state, const std::vector<turns>& all) {
  if (all.empty()) return;
  std::vector<double> longest, cpu;
  for (const turns& t : all) {
    longest.push_back(t.longest);
    cpu.push_back(t.longest_cpu);
  }
  std::sort(longest.begin(), longest.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["longest_turn_median_ms"] = 1000 * longest[longest.size() / 2];
  state.counters["longest_turn_worst_ms"] = 1000 * longest.back();
  state.counters["longest_turn_cpu_median_ms"] = 1000 * cpu[cpu.size() / 2];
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
// rows, with 100,000 rows already there: the UI thread's time in the event
// loop's turns, without its waits for the network's worker. The panel has
// no From and To, so each added row is one the network leaves out, its
// number marked.
// longest_turn_*_ms: the longest turn of each add (see turns_until_network_shown),
// the median and the worst of all iterations.
// bytes_per_row: heap growth per row held by list and view.
void BM_add_stage_with_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  double bytes_per_row = 0;
  auto w = window_with_rows(boxes, 100000, &bytes_per_row);
  until_network_shown(*w);
  QPushButton* add = button_of(*w, "add_btn");
  std::vector<turns> all;
  for (auto _ : state) {
    const turns seen = turns_of_click(*w, add);
    all.push_back(seen);
    state.SetIterationTime(seen.busy);
  }
  count_longest_turns(state, all);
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
  std::vector<turns> all;
  for (auto _ : state) {
    table->selectRow(50000);
    until_network_shown(*w);
    const turns seen = turns_of_click(*w, add);
    all.push_back(seen);
    state.SetIterationTime(seen.busy);
  }
  count_longest_turns(state, all);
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

// The longest turn of the event loop in the next `ms` milliseconds, in
// seconds: the events are run turn by turn without waiting for them, so
// that a turn's time is the UI thread's work alone (what a change leaves
// for later: a delayed layout, the network's result).
double longest_turn_within(int ms) {
  QElapsedTimer window;
  window.start();
  qint64 longest = 0;
  while (window.elapsed() < ms) {
    QElapsedTimer turn;
    turn.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, turn.nsecsElapsed());
  }
  return static_cast<double>(longest) * 1e-9;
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
// back; the RESET itself is not timed. later_longest_turn_ms: the longest
// turn of the event loop in the 300 ms after, the worst of all iterations.
void BM_undo_reset_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QPushButton* reset = button_of(*w, "reset_btn");
  QAction* undo = action_of(*w, "undo_action");
  double later = 0;
  for (auto _ : state) {
    reset->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(timed_with_events([undo] { undo->trigger(); }));
    later = std::max(later, longest_turn_within(300));
  }
  state.counters["later_longest_turn_ms"] = 1000 * later;
  if (table_of(*w)->model()->rowCount() != 100000) state.SkipWithError("rows not back");
}
BENCHMARK(BM_undo_reset_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+Z after "DELETE" of all 100,000 rows selected; the delete is not
// timed. later_longest_turn_ms as for the undo of RESET.
void BM_undo_delete_all_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  auto w = window_with_rows(boxes, 100000, nullptr);
  QTableView* table = table_of(*w);
  QPushButton* erase = button_of(*w, "delete_btn");
  QAction* undo = action_of(*w, "undo_action");
  double later = 0;
  for (auto _ : state) {
    table->selectAll();
    QCoreApplication::processEvents();
    erase->click();
    QCoreApplication::processEvents();
    state.SetIterationTime(timed_with_events([undo] { undo->trigger(); }));
    later = std::max(later, longest_turn_within(300));
  }
  state.counters["later_longest_turn_ms"] = 1000 * later;
  if (table->model()->rowCount() != 100000) state.SkipWithError("rows not back");
}
BENCHMARK(BM_undo_delete_all_100k_rows)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click handled in a turn of its own and the turns until `finished`, with
// the whole time from the click.
struct timed_click {
  double whole = 0;  // seconds from the click to `finished`
  turns seen;
};
timed_click click_and_run(QPushButton* button, const std::function<bool()>& finished) {
  QElapsedTimer whole;
  whole.start();
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  timed_click out;
  out.seen = turns_until(finished);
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
// thread's event loop in any iteration, with longest_turn_cpu_ms the UI
// thread's processor time in that turn (the rest of it the thread waited or
// other processes ran). Its undo (not timed) empties the table for the next
// one.
void BM_load_100k_rows_ui_thread(benchmark::State& state) {
  scripted_dialogs boxes;
  main_window w(boxes, {QStringLiteral("tridano.exe")});
  show_until_painted(w);
  const QString path = project_with_rows(100000);
  QAction* undo = action_of(w, "undo_action");
  double longest = 0, longest_cpu = 0;
  for (auto _ : state) {
    boxes.paths.push_back(path);
    const timed_click t =
        click_and_run(button_of(w, "load_btn"), [&w] { return load_finished(w, 100000); });
    state.SetIterationTime(t.whole);
    if (t.seen.longest > longest) longest_cpu = t.seen.longest_cpu;
    longest = std::max(longest, t.seen.longest);
    undo->trigger();
    while (!load_finished(w, 0)) QCoreApplication::processEvents();
  }
  state.counters["longest_turn_ms"] = 1000 * longest;
  state.counters["longest_turn_cpu_ms"] = 1000 * longest_cpu;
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
  double longest = 0, longest_cpu = 0;
  for (auto _ : state) {
    boxes.paths.push_back(path);
    const std::size_t boxes_before = boxes.shown.size();
    const timed_click t = click_and_run(button_of(*w, "save_btn"), [&] {
      return boxes.shown.size() > boxes_before && !w->busy_with_files() &&
             button_of(*w, "add_btn")->isEnabled();
    });
    state.SetIterationTime(t.whole);
    if (t.seen.longest > longest) longest_cpu = t.seen.longest_cpu;
    longest = std::max(longest, t.seen.longest);
  }
  state.counters["longest_turn_ms"] = 1000 * longest;
  state.counters["longest_turn_cpu_ms"] = 1000 * longest_cpu;
  state.counters["MB"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
  if (boxes.shown.back().kind != box_kind::info) state.SkipWithError("the save failed");
}
BENCHMARK(BM_save_100k_rows_ui_thread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Times a timer's slots on the UI thread: from the timer's event to a slot
// connected after the window's own, which runs once the window's has.
class timeout_clock : public QObject {
 public:
  explicit timeout_clock(QTimer& timer) {
    timer.installEventFilter(this);
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
      last_ = static_cast<double>(clock_.nsecsElapsed()) * 1e-9;
      fired_ = true;
    });
  }
  // True once, after each time the timer has fired; last() is then its slots' time.
  bool fired() { return std::exchange(fired_, false); }
  double last() const { return last_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) clock_.start();
    return false;
  }

 private:
  QElapsedTimer clock_;
  double last_ = 0;
  bool fired_ = false;
};

// The recovery file of a 100,000-row project after one change. The time
// reported is the recovery write's own on the UI thread (the rows handed to
// the store's thread, which copies, serialises and writes them); counters:
// recovery_turn_ms, the turn of the event loop that ran it; longest_turn_ms,
// the longest turn of all while the write falls due, which includes the
// add's own repaint and the network's; all the worst of the iterations.
void BM_recovery_write_100k_rows(benchmark::State& state) {
  scripted_dialogs boxes;
  QTemporaryDir data;
  window_options options;
  options.recovery_folder = data.path();
  main_window w(boxes, {QStringLiteral("tridano.exe")}, options);
  show_until_painted(w);
  load_rows(w, boxes, 100000);
  QTest::keyClicks(w.findChild<QLineEdit*>(QStringLiteral("ent_p_val")), QStringLiteral("100"));
  QPushButton* add = button_of(w, "add_btn");
  auto* timer = w.findChild<QTimer*>(QStringLiteral("recovery_timer"));
  if (!timer) {
    state.SkipWithError("no recovery timer");
    return;
  }
  timeout_clock recovery(*timer);
  double own = 0, own_turn = 0, longest = 0;
  for (auto _ : state) {
    add->click();
    QCoreApplication::processEvents();
    double written = -1, turn_of_write = 0, longest_turn = 0;
    QElapsedTimer window;
    window.start();
    while (window.elapsed() < 700) {
      QElapsedTimer turn;
      turn.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const double took = static_cast<double>(turn.nsecsElapsed()) * 1e-9;
      longest_turn = std::max(longest_turn, took);
      if (recovery.fired()) {
        written = recovery.last();
        turn_of_write = took;
      }
    }
    if (written < 0) {
      state.SkipWithError("the recovery file was not written");
      return;
    }
    own = std::max(own, written);
    own_turn = std::max(own_turn, turn_of_write);
    longest = std::max(longest, longest_turn);
    state.SetIterationTime(written);
  }
  state.counters["recovery_turn_ms"] = 1000 * own_turn;
  state.counters["longest_turn_ms"] = 1000 * longest;
  state.counters["worst_recovery_ms"] = 1000 * own;
}
BENCHMARK(BM_recovery_write_100k_rows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The one case where the UI thread pays for a recovery write's rows: a
// change of a 100,000-row table while the store's thread still holds their
// snapshot (it lets go once it has its own records, before it serialises),
// which copies the list's rows (their cells stay shared).
void BM_change_while_recovery_holds_100k_rows(benchmark::State& state) {
  calc::stage_list list;
  for (int i = 0; i < 100000; ++i) list.append(sample_row(i));
  for (auto _ : state) {
    calc::stage_list::shared_rows held = list.snapshot();
    benchmark::DoNotOptimize(list.swap_stage(50000, list.at(50000).stage));
    state.PauseTiming();
    held.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_change_while_recovery_holds_100k_rows)->Unit(benchmark::kMillisecond);

// The totals alone over 100,000 rows, to show how much of an add they take.
void BM_update_total_100k_rows(benchmark::State& state) {
  std::vector<calc::stage_record> rows;
  for (int i = 0; i < 100000; ++i) rows.emplace_back(sample_row(i));
  for (auto _ : state) benchmark::DoNotOptimize(calc::update_total(rows));
}
BENCHMARK(BM_update_total_100k_rows)->Unit(benchmark::kMillisecond);

}  // namespace
