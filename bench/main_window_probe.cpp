// The main window's start-up probe: the steps of the program's main() with
// the same libraries linked, left at the window's first frame.

#include <QApplication>

#include "app/dialogs.h"
#include "app/font_config_preload.h"
#include "app/main_window.h"
#include "app/theme.h"
#include "first_frame.h"
#include "update/settings.h"

int main(int argc, char** argv) {
  font_config_preload fonts;
  QApplication application(argc, argv);
  apply_base_style();
  qt_dialogs boxes;
  window_options options;
  options.program_dir = update::installation_folder();
  options.manifest_address = update::manifest_address();
  options.update_ca_file = update::extra_ca_file();
  options.update_public_key = update::public_key();
  options.script_interpreter = update::script_interpreter();
  options.before_first_text = [&fonts] { fonts.wait(window_fonts()); };
  main_window window(boxes, QApplication::arguments(), options);
  fonts.join();
  if (window.hands_over_to_installer()) return 0;
  new exit_after_first_frame(window);
  window.show();
  return QApplication::exec();
}
