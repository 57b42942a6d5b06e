// The main() of the test programs that run the program's commands in their
// own process: one QCoreApplication for the whole run, as tridano-cli has,
// so that the commands find the support folder beside the program as they
// do in an installation.

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
