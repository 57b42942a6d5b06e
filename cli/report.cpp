// tridano-cli report FILE.tdn [-o OUT.pdf]: the PDF report of a saved
// project, as the window's export writes it after loading that file.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/commands.h"
#include "project/project_file.h"
#include "report/report.h"
#include "report/support_folder.h"

namespace cli {

namespace {

QString report_usage() {
  return QStringLiteral("usage: tridano-cli report FILE.tdn [-o OUT.pdf]\n");
}

QString report_help() {
  return report_usage() +
         QStringLiteral(
             "\nWrites the PDF report of a project file, as \"Export PDF Report\" does after\n"
             "loading it. Without -o the file is \"Voltage Drop {project}.pdf\" in the\n"
             "current folder. Prints the path of the report written.\n\n"
             "  -o, --output OUT.pdf  where to write the report\n");
}

// The logo as the window finds it: in "_internal" beside the program when
// that folder exists, else in the current folder.
QString logo_path() {
  const QString program_dir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  return report::asset_path(program_dir, QString(), QStringLiteral("logo.png"));
}

// The name the window proposes, kept to one file in the current folder: a
// project name read from the file must not steer the report into another
// folder, so path separators and control characters become underscores.
QString default_output(const QString& project_name) {
  QString name = report::default_report_name(project_name);
  for (QChar& c : name) {
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'_';
  }
  return name;
}

}  // namespace

int run_report(const QStringList& args, streams io) {
  if (asks_for_help(args, {QStringLiteral("-o")})) {
    io.out << report_help();
    return 0;
  }
  QString input;
  QString output;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
      if (i + 1 >= args.size() || !output.isEmpty()) {
        io.err << report_usage();
        return 2;
      }
      output = args[++i];
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      io.err << "tridano-cli report: unknown option " << a << " (see tridano-cli report --help)\n";
      return 2;
    } else if (input.isEmpty()) {
      input = a;
    } else {
      io.err << report_usage();
      return 2;
    }
  }
  if (input.isEmpty()) {
    io.err << report_usage();
    return 2;
  }

  const auto loaded = project::load_project_file(input);
  if (!loaded.ok()) {
    io.err << "tridano-cli report: cannot load " << input << ": " << loaded.error() << "\n";
    return 1;
  }
  const project::project_data& data = loaded.value();

  report::report_input in;
  in.rows = data.rows;
  in.project_name = data.context ? data.context->project_name : QString();
  in.totals_text = data.totals.text;
  in.logo_path = logo_path();
  if (output.isEmpty()) output = default_output(in.project_name);

  const auto written = report::write_report(output, in);
  if (!written.ok()) {
    io.err << "tridano-cli report: Failed to export PDF: " << written.error() << "\n";
    return 1;
  }
  io.out << QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()) << "\n";
  return 0;
}

}  // namespace cli
