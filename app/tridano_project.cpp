// The window's side of project files: the dialogs, the boxes, and applying a
// loaded project to the panel and the table. Reading, checking and writing
// live in the project module.

#include <QFileInfo>

#include "app/tridano.h"
#include "project/project_file.h"

void tridano::save_file() {
  std::vector<QStringList> rows;
  rows.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) rows.push_back(row.cells);

  const calc::form_values form = form_panel->read_form();
  project::project_context context;
  context.project_name = form_panel->project_name();
  context.p_unit = form.unit;
  context.phase = form.phase;
  context.material = form.material;
  context.core_type = form.core_type;
  context.insulation = form.insulation;
  context.formation = form.formation;  // also while its drop-down is disabled

  const QString path = boxes.ask_save_path(
      QStringLiteral("Save Project"), project::proposed_file_name(context.project_name),
      QStringLiteral(".tdn"), project::file_type_label, project::file_pattern);
  if (path.isEmpty()) return;

  const auto saved = project::save_project_file(path, context, rows);
  if (!saved) {
    show_message(box_kind::error, project::error_title, project::save_failure_text(saved.error()));
    return;
  }
  show_message(box_kind::info, project::success_title, project::success_text);
}

void tridano::load_file(const QString& file_path) {
  QString path = file_path;
  if (path.isEmpty()) {
    path = boxes.ask_open_path(QStringLiteral("Load Project"), project::file_type_label,
                               project::file_pattern);
    if (path.isEmpty()) return;
  }

  // The whole document is read and checked before anything changes, so a
  // file that cannot be loaded leaves the user's rows and choices alone.
  auto loaded = project::load_project_file(path);
  if (!loaded) {
    show_message(box_kind::error, project::error_title, project::load_failure_text(loaded.error()));
    return;
  }
  project::project_data& data = loaded.value();

  stages.clear();
  if (data.context) {
    const project::project_context& c = *data.context;
    calc::form_values choices;
    choices.unit = c.p_unit;
    choices.phase = c.phase;
    choices.material = c.material;
    choices.core_type = c.core_type;
    choices.insulation = c.insulation;
    choices.formation = c.formation;
    form_panel->load_choices(c.project_name, choices);
  }
  stages.assign(std::move(data.rows));
  update_total();  // the rows were checked to give totals
  setWindowTitle(project::window_title(path));
}

void tridano::check_for_opened_file() {
  if (arguments.size() < 2) return;
  const QString path = arguments.at(1);
  if (project::is_project_path(path)) load_file(path);
}
