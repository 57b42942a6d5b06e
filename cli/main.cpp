// tridano-cli: the program's headless face, built on the same code as the window.

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "cli/commands.h"

namespace {

struct command {
  const char* name;
  int (*run)(const QStringList&, cli::streams);
  const char* summary;
};

const command commands[] = {
    {"calc", cli::run_calc, "compute one stage as the window's \"ADD / Update\" does"},
    {"cables", cli::run_cables, "print the built-in cable table"},
    {"show", cli::run_show, "print a project file's name, choices, rows and totals"},
    {"add", cli::run_add, "compute one stage and append it to a project file"},
    {"report", cli::run_report, "write the PDF report of a project file"},
};

void print_help(QTextStream& out) {
  out << "usage: tridano-cli COMMAND [options]\n\n"
         "Tridano's voltage-drop calculation from the command line.\n\n"
         "Commands:\n";
  for (const command& c : commands) {
    out << "  " << QString::fromLatin1(c.name).leftJustified(10) << c.summary << "\n";
  }
  out << "\nRun 'tridano-cli COMMAND --help' for the options of a command.\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);
  int status = 2;
  if (args.isEmpty()) {
    err << "tridano-cli: missing command (see tridano-cli --help)\n";
  } else if (args[0] == QLatin1StringView("--help") || args[0] == QLatin1StringView("-h") ||
             args[0] == QLatin1StringView("help")) {
    print_help(out);
    status = 0;
  } else {
    const command* found = nullptr;
    for (const command& c : commands)
      if (args[0] == QLatin1StringView(c.name)) found = &c;
    if (!found) {
      err << "tridano-cli: unknown command " << args[0] << " (see tridano-cli --help)\n";
    } else {
      status = found->run(args.mid(1), cli::streams{out, err});
    }
  }
  out.flush();
  err.flush();
  return status;
}
