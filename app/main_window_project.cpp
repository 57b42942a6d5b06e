// The window's side of project files: the dialogs, the boxes, and applying a
// loaded project to the panel and the table. Reading, checking and writing
// live in the project module.

#include <QFileInfo>
#include <memory>

#include "app/main_window.h"
#include "project/project_file.h"

namespace {

// The table's rows, sharing their cells with it.
std::vector<QStringList> row_cells(const calc::stage_list& stages) {
  std::vector<QStringList> rows;
  rows.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) rows.push_back(row.stage.cells());
  return rows;
}

}  // namespace

void main_window::save_file() {
  const project::project_context context = current_context();

  const QString path = boxes.ask_save_path(
      QStringLiteral("Save Project"), project::proposed_file_name(context.project_name),
      project::file_suffix, project::file_type_label, project::file_pattern);
  if (path.isEmpty()) return;

  std::vector<calc::stage_record> records;
  records.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) records.push_back(row.stage);
  const auto saved = project::save_project_stages(path, context, records);
  if (!saved) {
    show_message(box_kind::error, project::error_title, project::save_failure_text(saved.error()));
    return;
  }
  // The work is in a file now: the recovery file goes.
  history.setClean();
  show_message(box_kind::info, project::success_title, project::success_text);
}

project::project_context main_window::current_context() const {
  // The formation is saved also while its drop-down is disabled.
  project::project_context context =
      project::context_from_choices(form_panel->project_name(), form_panel->read_form());
  context.extras = project_extras;
  return context;
}

void main_window::load_file(const QString& file_path) {
  QString path = file_path;
  if (path.isEmpty()) {
    path = boxes.ask_open_path(QStringLiteral("Load Project"), project::file_type_label,
                               project::file_pattern);
    if (path.isEmpty()) return;
  }

  // The whole document is read and checked before anything changes, so a
  // file that cannot be loaded leaves the user's rows and choices alone.
  // Rows that the file holds as the table does share their cells with it, so
  // that loading the file shown again (as start-up does) holds them once.
  auto loaded = project::load_project_file(path, row_cells(stages));
  if (!loaded) {
    show_message(box_kind::error, project::error_title, project::load_failure_text(loaded.error()));
    return;
  }
  apply_project(std::move(loaded).value(), QFileInfo(path).fileName(),
                QStringLiteral("Load Project"));
  // The rows and choices are those of the file now.
  history.setClean();
}

void main_window::apply_project(project::project_data opened, const QString& file_name,
                                const QString& step) {
  // The load is one step of the history: its undo brings back the rows, the
  // choices and the title it replaced.
  auto face = std::make_shared<project_face>();
  face->file_name = file_name;
  if (opened.context) {
    const project::project_context& c = *opened.context;
    face->panel = project_face::choices{c.project_name, project::choices_of(c)};
    face->extras = c.extras;
    // The file's name is the title's, never a part of the project's data.
    face->extras->file_name.reset();
  }
  record(new swap_rows_command(
      history_scope_of(), stages.make_rows(std::move(opened.rows)),
      [this, face] { *face = swap_face(std::move(*face)); }, step));
  // The group shows the defaults of the project now shown.
  use_default_conditions();
}

void main_window::check_for_opened_file() {
  if (arguments.size() < 2) return;
  const QString path = arguments.at(1);
  if (!project::is_project_path(path)) return;
  load_file(path);
  // The project named on the command line is where the history starts.
  history.clear();
}
