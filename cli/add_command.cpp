#include <QFileInfo>

#include "calc/drop_sense.h"
#include "calc/stage.h"
#include "calc/totals.h"
#include "cli/circuit_options.h"
#include "cli/commands.h"
#include "cli/condition_options.h"
#include "cli/stage_options.h"
#include "project/project_context.h"
#include "project/project_file.h"

namespace cli {
namespace {

const char* const add_usage =
    "usage: tridano-cli add FILE [stage options] [condition options] [--load-type TYPE]\n"
    "                       [--supply KIND] [--project NAME]\n";
const QString project_option = QStringLiteral("project");

std::vector<option> add_options() {
  std::vector<option> options = stage_options(choice_source::project_file);
  for (const option& o : condition_options()) options.push_back(o);
  for (const option& o : circuit_options(circuit_source::project_file)) options.push_back(o);
  options.push_back({{project_option},
                     QStringLiteral("NAME"),
                     QStringLiteral("the project name to save (default: the file's)")});
  return options;
}

void print_help(const std::vector<option>& options, QTextStream& out) {
  out << add_usage
      << "\nOpens FILE (a new project when it does not exist), computes one stage as \"calc\" "
         "does,\n"
         "appends it and saves FILE. The phase, unit, material, core type, insulation and "
         "formation\n"
         "default to the file's choices; the file keeps the choices the stage was computed "
         "with.\n"
         "Nothing is written when the file cannot be loaded or the stage cannot be computed.\n"
         "A condition option gives the stage installation conditions of its own, the others\n"
         "taken from the project's defaults; without one the stage is rated under the defaults.\n"
         "--load-type keeps the stage's load type (lighting) and --supply the project's supply,\n"
         "which choose the drop limit at every point.\n\n"
      << options_help(options);
}

// The project in `file`, opened as the window opens it, with the same
// checks; a new, empty project when there is no such file.
result<project::project_data, QString> open_project(const QString& file) {
  if (!QFileInfo::exists(file)) return project::project_data{};
  return project::load_project_file(file);
}

// Computes the stage, appends it and forms the totals with it; the failure is
// the message box the window shows for it.
result<calc::totals_line, message> append_stage(const calc::form_values& values,
                                                calc::stage_extras extras,
                                                std::vector<calc::stage_record>& rows) {
  auto row = calc::compute_stage(values);
  if (!row) return failed{row.error()};
  rows.emplace_back(std::move(row).value(), extras);
  auto totals = calc::update_total(rows);
  if (!totals) return failed{unexpected_error(totals.error().reason)};
  return std::move(totals).value();
}

void print_added(const std::vector<calc::stage_record>& rows, const calc::totals_line& totals,
                 QTextStream& out) {
  using calc::cell;
  const calc::stage_record& added = rows.back();
  out << "Stage " << rows.size() << " added: " << added.text(cell::from) << " -> "
      << added.text(cell::to) << ", " << added.text(cell::vd_volts) << " V ("
      << added.text(cell::vd_percent) << "%)\n"
      << totals.text << "\n";
}

}  // namespace

int run_add(const QStringList& args, streams io) {
  const std::vector<option> options = add_options();
  if (asks_for_help(args, options)) {
    print_help(options, io.out);
    return 0;
  }
  auto line = command_line::parse(args, options);
  if (!line) return usage_error("add", line.error(), io);
  const QStringList positional = line->positional();
  if (positional.isEmpty()) {
    io.err << "tridano-cli add: missing FILE\n" << add_usage;
    return 2;
  }
  if (positional.size() > 1)
    return usage_error("add", QStringLiteral("unknown argument ") + positional[1], io);
  const QString& file = positional.front();

  auto opened = open_project(file);
  if (!opened) {
    io.err << project::load_failure_text(opened.error()) << "\n";
    return 1;
  }
  project::project_data data = std::move(opened).value();

  // The stage starts from the file's choices, as the window's panel does after a load.
  auto values = stage_values(*line, data.context.value_or(project::project_context{}));
  if (!values) return usage_error("add", values.error(), io);
  std::optional<calc::installation_conditions> conditions;
  if (conditions_given(*line)) {
    const calc::installation_conditions defaults =
        data.context ? data.context->extras.conditions() : calc::installation_conditions{};
    auto given = condition_values(*line, defaults);
    if (!given) return usage_error("add", given.error(), io);
    conditions = *given;
  }
  const auto circuit = circuit_values(*line);
  if (!circuit) return usage_error("add", circuit.error(), io);
  // Other uses is the load type of a stage without one: such a stage keeps none.
  calc::stage_extras extras;
  extras.conditions = conditions;
  if (circuit->load == calc::load_type::lighting) extras.load = circuit->load;
  auto totals = append_stage(*values, extras, data.rows);
  if (!totals) {
    io.err << totals.error().title << ": " << totals.error().text << "\n";
    return 1;
  }

  const QString name = line->is_set(project_option)
                           ? line->value(project_option)
                           : (data.context ? data.context->project_name : QString());
  // The file keeps the choices the stage was computed with, and the extra
  // data it held.
  project::project_context context = project::context_from_choices(name, *values);
  if (data.context) context.extras = data.context->extras;
  // A supply given that differs from the project's is kept; none for the
  // public one, the supply of a project without one.
  if (circuit->supply && *circuit->supply != context.extras.limits().supply) {
    context.extras.supply = *circuit->supply == calc::supply::public_low_voltage
                                ? std::nullopt
                                : std::optional(*circuit->supply);
  }
  auto saved = project::save_project_stages(file, context, data.rows);
  if (!saved) {
    io.err << project::save_failure_text(saved.error()) << "\n";
    return 1;
  }
  print_added(data.rows, *totals, io.out);
  if (const QString note = calc::impossible_drop_note(data.rows.back()); !note.isEmpty())
    io.err << "tridano-cli add: " << note << "\n";
  return 0;
}

}  // namespace cli
