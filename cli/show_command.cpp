#include <cmath>

#include "calc/number.h"
#include "calc/stage.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "project/json_text.h"
#include "project/project_file.h"

namespace cli {
namespace {

// --json output is read by people too: text beyond ASCII stays as it is.
constexpr auto for_people = project::json_chars::unicode;

const char* const show_usage = "usage: tridano-cli show FILE [--json]\n";
const QString json_option = QStringLiteral("json");

const std::vector<option>& show_options() {
  static const std::vector<option> options{
      {{json_option},
       {},
       QStringLiteral("print one JSON object: \"project_context\" (null when the file\n"
                      "has none), \"table_data\" (every cell as a string) and \"totals\"\n"
                      "(\"volts\", \"percent\", \"text\", \"colour\")")}};
  return options;
}

void print_help(QTextStream& out) {
  out << show_usage
      << "\nLoads a project file as the window's \"Load Project\" does and prints its project "
         "name,\n"
         "its six choices, the stage table's 13 shown columns and the totals line.\n"
         "FILE \"-\" reads the project from standard input.\n\n"
      << options_help(show_options());
}

QString json_number(double value) {
  // JSON has no infinity or not-a-number.
  return std::isfinite(value) ? calc::number_text(value) : QStringLiteral("null");
}

void print_json(QTextStream& out, const project::project_data& data) {
  out << "{\"project_context\": ";
  if (data.context) {
    const project::project_context& c = *data.context;
    out << "{\"project_name\": " << project::json_string(c.project_name, for_people)
        << ", \"p_unit\": " << project::json_string(c.p_unit, for_people)
        << ", \"phase\": " << project::json_string(c.phase, for_people)
        << ", \"material\": " << project::json_string(c.material, for_people)
        << ", \"core_type\": " << project::json_string(c.core_type, for_people)
        << ", \"insulation\": " << project::json_string(c.insulation, for_people)
        << ", \"formation\": " << project::json_string(c.formation, for_people) << "}";
  } else {
    out << "null";
  }
  out << ", \"table_data\": [";
  for (std::size_t r = 0; r < data.rows.size(); ++r) {
    if (r > 0) out << ", ";
    out << "[";
    const QStringList& cells = data.rows[r];
    for (qsizetype c = 0; c < cells.size(); ++c) {
      if (c > 0) out << ", ";
      out << project::json_string(cells[c], for_people);
    }
    out << "]";
  }
  out << "], \"totals\": {\"volts\": " << json_number(data.totals.volts)
      << ", \"percent\": " << json_number(data.totals.percent)
      << ", \"text\": " << project::json_string(data.totals.text, for_people)
      << ", \"colour\": " << project::json_string(data.totals.colour, for_people) << "}}\n";
}

void print_text(QTextStream& out, const project::project_data& data) {
  if (data.context) {
    const project::project_context& c = *data.context;
    const std::pair<const char*, const QString*> lines[] = {{"Project name:", &c.project_name},
                                                            {"Unit:", &c.p_unit},
                                                            {"Phase:", &c.phase},
                                                            {"Material:", &c.material},
                                                            {"Core type:", &c.core_type},
                                                            {"Insulation:", &c.insulation},
                                                            {"Formation:", &c.formation}};
    for (const auto& [label, value] : lines)
      out << QString::fromLatin1(label).leftJustified(15) << *value << "\n";
  } else {
    out << "No project context in the file: the name and the choices are not part of it.\n";
  }
  out << "\n";

  // The 13 shown columns, each as wide as its widest text.
  const QStringList& headings = calc::stage_headings();
  std::vector<qsizetype> width(static_cast<std::size_t>(calc::shown_cell_count));
  for (int i = 0; i < calc::shown_cell_count; ++i) {
    qsizetype w = headings[i].size();
    for (const QStringList& row : data.rows) w = std::max(w, row[i].size());
    width[static_cast<std::size_t>(i)] = w;
  }
  auto print_line = [&](const QStringList& cells) {
    QString line;
    for (int i = 0; i < calc::shown_cell_count; ++i) {
      if (i > 0) line += QStringLiteral("  ");
      line += cells[i].leftJustified(width[static_cast<std::size_t>(i)]);
    }
    while (line.endsWith(u' ')) line.chop(1);
    out << line << "\n";
  };
  print_line(headings);
  for (const QStringList& row : data.rows) print_line(row);
  if (data.rows.empty()) out << "(no stages)\n";
  out << "\n" << data.totals.text << "\n";
}

}  // namespace

int run_show(const QStringList& args, streams io) {
  if (asks_for_help(args, show_options())) {
    print_help(io.out);
    return 0;
  }
  auto line = command_line::parse(args, show_options());
  if (!line) {
    io.err << "tridano-cli show: " << line.error() << "\n" << show_usage;
    return 2;
  }
  const QStringList files = line->positional();
  if (files.size() != 1) {
    io.err << "tridano-cli show: "
           << (files.isEmpty() ? "missing FILE\n" : "only one FILE can be shown\n") << show_usage;
    return 2;
  }
  const QString& file = files.front();

  const auto loaded =
      file == u'-' ? project::read_project(io.in) : project::load_project_file(file);
  if (!loaded) {
    io.err << project::load_failure_text(loaded.error()) << "\n";
    return 1;
  }
  if (line->is_set(json_option)) {
    print_json(io.out, *loaded);
  } else {
    print_text(io.out, *loaded);
  }
  return 0;
}

}  // namespace cli
