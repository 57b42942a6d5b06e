// Tridano: estimates the voltage drop along a chain of cable runs.

#include <QApplication>

#include "app/dialogs.h"
#include "app/theme.h"
#include "app/tridano.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  apply_base_style();  // light appearance with the blue accent, before any window
  qt_dialogs boxes;
  tridano window(boxes, QApplication::arguments());
  window.show();
  return QApplication::exec();
}
