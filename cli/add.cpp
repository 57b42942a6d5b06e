#include <QFileInfo>

#include "calc/stage.h"
#include "calc/totals.h"
#include "cli/commands.h"
#include "project/project_file.h"

namespace cli {
namespace {

const char* const add_usage = "usage: tridano-cli add FILE [stage options] [--project NAME]\n";

}  // namespace

int run_add(const QStringList& args, streams io) {
  if (asks_for_help(args, {QStringLiteral("--project")})) {
    io.out
        << add_usage
        << "\nOpens FILE (a new project when it does not exist), computes one stage as \"calc\" "
           "does,\n"
           "appends it and saves FILE. The phase, unit, material, core type, insulation and "
           "formation\n"
           "default to the file's choices; the file keeps the choices the stage was computed "
           "with.\n"
           "Nothing is written when the file cannot be loaded or the stage cannot be computed.\n\n"
        << stage_options_help()
        << "  --project NAME      the project name to save (default: the file's)\n";
    return 0;
  }
  if (args.isEmpty() || (args[0].startsWith(u'-') && args[0].size() > 1)) {
    io.err << "tridano-cli add: missing FILE\n" << add_usage;
    return 2;
  }
  const QString file = args[0];

  // An existing file is opened as the window opens it, with the same checks.
  project::project_data data;
  if (QFileInfo::exists(file)) {
    auto loaded = project::load_project_file(file);
    if (!loaded) {
      io.err << project::load_failure_text(loaded.error()) << "\n";
      return 1;
    }
    data = std::move(loaded).value();
  }

  // The stage starts from the file's choices, as the window's panel does after a load.
  const project::project_context defaults = data.context.value_or(project::project_context{});
  auto parsed = parse_stage_options(args.mid(1), defaults);
  if (!parsed) {
    io.err << "tridano-cli add: " << parsed.error() << "\n";
    return 2;
  }
  std::optional<QString> name;
  const QStringList& rest = parsed->rest;
  for (qsizetype i = 0; i < rest.size(); ++i) {
    const QString& a = rest[i];
    if (a == QLatin1StringView("--project")) {
      if (i + 1 >= rest.size()) {
        io.err << "tridano-cli add: option --project needs a value\n";
        return 2;
      }
      name = rest[++i];
    } else if (a.startsWith(QStringLiteral("--project="))) {
      name = a.mid(10);
    } else {
      io.err << "tridano-cli add: unknown argument " << a << " (see tridano-cli add --help)\n";
      return 2;
    }
  }

  const calc::form_values& v = parsed->values;
  auto row = calc::compute_stage(v);
  if (!row) {
    io.err << row.error().title << ": " << row.error().text << "\n";
    return 1;
  }
  data.rows.push_back(std::move(row).value());
  auto totals = calc::update_total(data.rows);
  if (!totals) {
    const message box = unexpected_error(totals.error().reason);
    io.err << box.title << ": " << box.text << "\n";
    return 1;
  }

  project::project_context context;
  context.project_name = name ? *name : (data.context ? data.context->project_name : QString());
  context.p_unit = v.unit;
  context.phase = v.phase;
  context.material = v.material;
  context.core_type = v.core_type;
  context.insulation = v.insulation;
  context.formation = v.formation;
  auto saved = project::save_project_file(file, context, data.rows);
  if (!saved) {
    io.err << project::save_failure_text(saved.error()) << "\n";
    return 1;
  }
  const QStringList& added = data.rows.back();
  io.out << "Stage " << data.rows.size() << " added: " << added[0] << " -> " << added[1] << ", "
         << added[11] << " V (" << added[12] << "%)\n"
         << totals->text << "\n";
  return 0;
}

}  // namespace cli
