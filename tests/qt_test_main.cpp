// The main() of the test programs with widgets: one application for the
// whole run, made after GoogleTest has taken its options and destroyed before
// the process exits. The window's programs get the program's own base
// appearance, as the window has it in use.

#include <gtest/gtest.h>

#include <QApplication>

#ifdef TRIDANO_TEST_BASE_STYLE
#include "app/theme.h"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Windows builds draw with the windows plugin: they run under Wine, where
  // offscreen finds no fonts and which passes no QT_ variable on.
#ifdef _WIN32
  const char* platform = "windows";
#else
  const char* platform = "offscreen";
#endif
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", platform);
  QApplication application(argc, argv);
#ifdef TRIDANO_TEST_BASE_STYLE
  apply_base_style();
#endif
  return RUN_ALL_TESTS();
}
