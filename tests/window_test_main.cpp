// The main() of the window's test programs: one application for the whole
// run, made after GoogleTest has taken its options and destroyed before the
// process exits, in the program's own base appearance.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/theme.h"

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
  apply_base_style();
  return RUN_ALL_TESTS();
}
