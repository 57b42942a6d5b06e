// Tridano: estimates the voltage drop along a chain of cable runs.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/dialogs.h"
#include "app/font_config_preload.h"
#include "app/main_window.h"
#include "app/recovery_store.h"
#include "app/theme.h"
#include "app/uninstall_entry.h"
#include "common/version.h"
#include "update/settings.h"

namespace {

// TRIDANO_TEST_ADD_STAGE set: once the window is up, one stage is typed and
// added as a user would, so that a test can end the program with unsaved
// work and start it again.
void add_test_stage(main_window& window) {
  const auto type = [&window](const char* name, const QString& text) {
    if (auto* field = window.findChild<QLineEdit*>(QLatin1String(name))) field->setText(text);
  };
  type("ent_from", QStringLiteral("Source"));
  type("ent_to", QStringLiteral("Load"));
  type("ent_p_val", QStringLiteral("100"));
  if (auto* add = window.findChild<QPushButton*>(QStringLiteral("add_btn"))) add->click();
}

}  // namespace

int main(int argc, char** argv) {
  font_config_preload fonts;  // read while the application connects to its display
  QApplication application(argc, argv);
  // The user's data folder is named after the program.
  QCoreApplication::setApplicationName(program_name);
  apply_base_style();  // light appearance with the blue accent, before any window
  qt_dialogs boxes;
  window_options options;
  options.program_dir = update::installation_folder();
  // After an update the installer's entry still shows the version it
  // installed; the new program puts its own in.
  keep_uninstall_entry_version(uninstall_entry_key, options.program_dir, CURRENT_VERSION);
  options.manifest_address = update::manifest_address();
  options.update_ca_file = update::extra_ca_file();
  // Only the key compiled into the program: never one from the manifest or
  // the environment.
  options.update_public_key = update::public_key();
  options.script_interpreter = update::script_interpreter();
  options.recovery_folder = user_recovery_folder();
  options.before_first_text = [&fonts] { fonts.wait(window_fonts()); };
  // The window stops and joins its worker threads as it goes, before the
  // libraries' exit-time clean-ups run.
  main_window window(boxes, QApplication::arguments(), options);
  fonts.join();
  // The installer script of an unfinished update waits for this program to end.
  if (window.hands_over_to_installer()) return 0;
  window.show();
  if (qEnvironmentVariableIsSet("TRIDANO_TEST_ADD_STAGE"))
    QTimer::singleShot(0, &window, [&window] { add_test_stage(window); });
  return QApplication::exec();
}
