// Exports the report from the program's own window, run from an
// installation under Wine: the Windows end-to-end test starts it with the
// installation folder, a project file and the report's path. It loads the
// project through "Load Project", waits for the load to end and presses
// "Export PDF Report", answering the file dialogs with those paths. Status
// 0 when the window says that the PDF was exported; 1, with the message on
// standard error, otherwise.
//
// usage: export_driver INSTALLATION_FOLDER PROJECT_FILE PDF_FILE

#include <QApplication>
#include <QPushButton>
#include <cstdio>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/theme.h"

namespace {

// Answers the open dialog with the project, the save dialog with the
// report, and keeps the last message shown.
struct answering_dialogs : dialogs {
  QString project, report, title, text;
  void show_message(box_kind, const QString& shown_title, const QString& shown_text) override {
    title = shown_title;
    text = shown_text;
  }
  QString ask_save_path(const QString&, const QString&, const QString&, const QString&,
                        const QString&) override {
    return report;
  }
  QString ask_open_path(const QString&, const QString&, const QString&) override { return project; }
  // No recovery is offered to restore: the driver answers "No".
  bool ask_yes_no(const QString&, const QString&) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: export_driver INSTALLATION_FOLDER PROJECT_FILE PDF_FILE\n");
    return 2;
  }
  apply_base_style();
  answering_dialogs boxes;
  boxes.project = args[2];
  boxes.report = args[3];
  window_options options;
  options.program_dir = args[1];
  options.working_dir = args[1];
  main_window window(boxes, {QStringLiteral("tridano.exe")}, options);
  window.show();
  for (const char* name : {"load_btn", "pdf_btn"}) {
    auto* button = window.findChild<QPushButton*>(QLatin1String(name));
    if (!button) {
      std::fprintf(stderr, "export_driver: the window has no %s\n", name);
      return 1;
    }
    boxes.text.clear();
    button->click();
    // A load runs on the window's file worker: the export waits for its end,
    // as a user does, whom the window takes no clicks from meanwhile.
    while (window.busy_with_files()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!boxes.text.isEmpty() && boxes.title != QLatin1String("Success")) break;
  }
  if (boxes.text != QLatin1String("PDF Exported Successfully")) {
    std::fprintf(stderr, "export_driver: %s: %s\n", boxes.title.toUtf8().constData(),
                 boxes.text.toUtf8().constData());
    return 1;
  }
  return 0;
}
