// Opening a 100,000-row project from the command line against loading it once
// with "Load Project": the peak memory each adds to the process, each run in
// a process of its own. Start-up loads a named file at once and again 200 ms
// later; the aim is a peak at most 1.2 times that of one load.
//
//   window_open_bench                          the peaks and their ratio
//   window_open_bench --open-peak FILE         opens FILE as start-up does, prints the peak
//   window_open_bench --load-peak FILE         loads FILE once with the button, prints the peak

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "app/main_window.h"
#include "bench_rows.h"
#include "peak_memory.h"
#include "project/project_file.h"
#include "scripted_dialogs.h"

namespace {

using bench::row_count;

// Runs the event loop long enough for the load start-up schedules.
void run_events_for(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The child's side: builds the window, opens or loads the file, and prints
// the peak memory added since just before the window was built.
int measure(int argc, char** argv, bool from_command_line) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString path = QString::fromLocal8Bit(argv[2]);
  scripted_dialogs boxes;
  const long before = peak_kib();
  QStringList arguments = {QStringLiteral("tridano")};
  if (from_command_line) arguments << path;
  main_window window(boxes, arguments);
  if (!from_command_line) {
    boxes.paths.push_back(path);
    window.findChild<QPushButton*>(QStringLiteral("load_btn"))->click();
  }
  run_events_for(800);
  if (!boxes.shown.empty()) return 1;
  std::printf("taken %ld KiB\n", peak_kib() - before);
  return 0;
}

QString& program_path() {
  static QString path;
  return path;
}

long child_peak_kib(const char* mode, const QString& path) {
  QProcess child;
  child.start(program_path(), {QString::fromLatin1(mode), path});
  if (!child.waitForFinished(-1) || child.exitCode() != 0) return -1;
  const QByteArray out = child.readAllStandardOutput();
  const qsizetype at = out.lastIndexOf("taken ");
  return at < 0 ? -1 : out.mid(at + 6).split(' ').front().toLong();
}

void open_against_one_load(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("plant.tdn");
  std::vector<QStringList> rows;
  rows.reserve(row_count);
  for (int i = 0; i < row_count; ++i) {
    rows.push_back(bench::saved_row(i));
  }
  if (!project::save_project_file(path, {}, rows)) {
    state.SkipWithError("cannot write the project");
    return;
  }
  rows.clear();
  long open = 0, load = 0;
  for (auto _ : state) {
    open = child_peak_kib("--open-peak", path);
    load = child_peak_kib("--load-peak", path);
  }
  if (open < 0 || load < 0) {
    state.SkipWithError("a child failed");
    return;
  }
  state.counters["open_MiB"] = static_cast<double>(open) / 1024.0;
  state.counters["one_load_MiB"] = static_cast<double>(load) / 1024.0;
  state.counters["ratio"] = static_cast<double>(open) / static_cast<double>(load);
}

BENCHMARK(open_against_one_load)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--open-peak") == 0) return measure(argc, argv, true);
  if (argc == 3 && std::strcmp(argv[1], "--load-peak") == 0) return measure(argc, argv, false);
  program_path() = QString::fromLocal8Bit(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
