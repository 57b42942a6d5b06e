#pragma once
// tridano-cli as a whole: the command table, the program's own options
// (--help, --version) and the arguments as the system hands them over.

#include <QString>
#include <QStringList>
#include <vector>

#include "cli/commands.h"

namespace cli {

// One command: its name on the command line, what it does in a line, and
// the function that runs it.
struct command {
  QString name;
  QString summary;
  int (*run)(const QStringList& args, streams io);
};

// Every command, in the order the help lists them.
const std::vector<command>& commands();

// "tridano-cli {version}", the line --version prints.
QString version_line();

// Runs the program on its arguments (the program's name not among them) and
// gives its exit status.
int run(const QStringList& args, streams io);

// The arguments after the program's name, decoded from the system's
// encoding with every character kept, a leading U+FEFF included.
QStringList command_arguments(int argc, char** argv);

}  // namespace cli
