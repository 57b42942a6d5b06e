// tridano-cli report FILE.tdn [-o OUT.pdf]: the PDF report of a saved
// project, as the window's export writes it after loading that file.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "calc/rating_tables.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "common/message.h"
#include "common/support_folder.h"
#include "project/project_file.h"
#include "report/design_data.h"
#include "report/design_report.h"
#include "report/report.h"

namespace cli {

namespace {

const QString output_option = QStringLiteral("output");
const QString design_option = QStringLiteral("design");

const std::vector<option>& report_options() {
  static const std::vector<option> options{
      {{QStringLiteral("o"), output_option},
       QStringLiteral("OUT.pdf"),
       QStringLiteral("where to write the report; \"-\" writes it to standard\n"
                      "output and prints nothing else there")},
      {{design_option},
       QString(),
       QStringLiteral("write the design report instead: title block, stage schedule\n"
                      "with current ratings, points with limits and verdicts, drop\n"
                      "profile, rows that cannot be followed and the basis")}};
  return options;
}

QString report_usage() {
  return QStringLiteral("usage: tridano-cli report FILE.tdn [--design] [-o OUT.pdf]\n");
}

QString report_help() {
  return report_usage() +
         QStringLiteral(
             "\nWrites the PDF report of a project file, as \"Export PDF Report\" does after\n"
             "loading it. Without -o the file is \"Voltage Drop {project}.pdf\" in the\n"
             "current folder. Prints the path of the report written. With --design it\n"
             "writes the design report, as \"Export Design Report...\" does, to \"Design\n"
             "Report {project}.pdf\" without -o; its title block is the project file's.\n\n") +
         options_help(report_options());
}

// One line: what is wrong, then the usage.
int usage_error(const QString& text, streams io) {
  io.err << "tridano-cli report: " << text << "; " << report_usage();
  return 2;
}

// The logo as the window finds it: in "_internal" beside the program when
// that folder exists, else in the current folder.
QString logo_path() {
  const QString program_dir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  return asset_path(program_dir, QString(), QStringLiteral("logo.png"));
}

// The name the window proposes, kept to one file in the current folder.
QString default_output(const QString& project_name) {
  return report::one_file_name(report::default_report_name(project_name));
}

report::report_input report_of(const project::project_data& data) {
  report::report_input in;
  in.rows = calc::cells_of(data.rows);
  in.project_name = data.context ? data.context->project_name : QString();
  in.totals_text = data.totals.text;
  in.logo_path = logo_path();
  return in;
}

QString text_of(const std::optional<QString>& text) { return text.value_or(QString()); }

report::design_input design_of(const project::project_data& data) {
  report::design_input in;
  const project::project_extras extras =
      data.context ? data.context->extras : project::project_extras{};
  in.title.project_name = data.context ? data.context->project_name : QString();
  in.title.client = text_of(extras.client);
  in.title.project_number = text_of(extras.project_number);
  in.title.revision = text_of(extras.revision);
  in.title.author = text_of(extras.author);
  in.title.checker = text_of(extras.checker);
  in.title.date = text_of(extras.date);
  report::fill_design_figures(in, data.rows, calc::rating_tables(), extras.limits(),
                              extras.conditions());
  in.logo_path = logo_path();
  return in;
}

// "-o -": the report's bytes on standard output, nothing else there.
int write_to_stream(const result<QByteArray, QString>& rendered, streams io) {
  if (!rendered) {
    io.err << "tridano-cli report: " << pdf_failure_text(rendered.error()) << "\n";
    return 1;
  }
  if (io.data_out.write(*rendered) != rendered->size()) {
    io.err << "tridano-cli report: " << pdf_failure_text(io.data_out.errorString()) << "\n";
    return 1;
  }
  return 0;
}

int write_to_file(const result<done, QString>& written, const QString& output, streams io) {
  if (!written) {
    io.err << "tridano-cli report: " << pdf_failure_text(written.error()) << "\n";
    return 1;
  }
  io.out << QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath()) << "\n";
  return 0;
}

}  // namespace

int run_report(const QStringList& args, streams io) {
  if (asks_for_help(args, report_options())) {
    io.out << report_help();
    return 0;
  }
  auto line = command_line::parse(args, report_options());
  if (!line) return usage_error(line.error(), io);
  if (line->values(output_option).size() > 1) {
    return usage_error(QStringLiteral("only one -o can be given"), io);
  }
  const QStringList inputs = line->positional();
  if (inputs.size() != 1 || inputs.front().isEmpty()) {
    io.err << report_usage();
    return 2;
  }
  const QString& input = inputs.front();

  const auto loaded = project::load_project_file(input);
  if (!loaded) {
    io.err << "tridano-cli report: cannot load " << input << ": " << loaded.error() << "\n";
    return 1;
  }
  const QString output = line->value(output_option);
  if (line->is_set(design_option)) {
    const report::design_input in = design_of(*loaded);
    if (output == u'-') return write_to_stream(report::render_design_report(in), io);
    const QString path =
        output.isEmpty()
            ? report::one_file_name(report::default_design_report_name(in.title.project_name))
            : output;
    return write_to_file(report::write_design_report(path, in), path, io);
  }
  const report::report_input in = report_of(*loaded);
  if (output == u'-') return write_to_stream(report::render_report(in), io);
  const QString path = output.isEmpty() ? default_output(in.project_name) : output;
  return write_to_file(report::write_report(path, in), path, io);
}

}  // namespace cli
