// The window's history: every change of the rows and of the project goes
// through the undo stack, so that undo takes it back and redo makes it again.

#include <QAction>
#include <QItemSelectionModel>
#include <QKeySequence>

#include "app/main_window.h"
#include "project/project_texts.h"

void main_window::setup_history() {
  undo_action = new QAction(QStringLiteral("Undo"), this);
  undo_action->setObjectName(QStringLiteral("undo_action"));
  undo_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_action = new QAction(QStringLiteral("Redo"), this);
  redo_action->setObjectName(QStringLiteral("redo_action"));
  redo_action->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  for (QAction* action : {undo_action, redo_action}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }
  undo_action->setEnabled(false);
  redo_action->setEnabled(false);
  connect(&history, &QUndoStack::canUndoChanged, undo_action, &QAction::setEnabled);
  connect(&history, &QUndoStack::canRedoChanged, redo_action, &QAction::setEnabled);
  connect(undo_action, &QAction::triggered, this, [this] { guarded([this] { undo_change(); }); });
  connect(redo_action, &QAction::triggered, this, [this] { guarded([this] { redo_change(); }); });
}

history_scope main_window::history_scope_of() {
  return {stages, released_rows, [this] {
            const auto totals = update_total();
            total_failure.reset();
            if (!totals) total_failure = totals.error();
          }};
}

void main_window::record(QUndoCommand* change) { history.push(change); }

void main_window::undo_change() {
  if (!history.canUndo()) return;
  history.undo();
  // A row the selection held may have gone: the add button follows.
  if (!first_selected_row()) form_panel->set_editing(false);
}

void main_window::redo_change() {
  if (!history.canRedo()) return;
  history.redo();
  if (!first_selected_row()) form_panel->set_editing(false);
}

main_window::project_face main_window::swap_face(project_face next) {
  project_face shown;
  shown.file_name = shown_file_name;
  if (next.panel) {
    shown.panel = project_face::choices{form_panel->project_name(), form_panel->read_form()};
    form_panel->load_choices(next.panel->project_name, next.panel->values);
    // A load leaves the first size of the list; its undo brings back the one picked.
    if (!next.panel->values.size.isEmpty() &&
        next.panel->values.size != form_panel->read_form().size)
      form_panel->pick_size(next.panel->values.size);
  }
  if (next.extras) {
    shown.extras = project_extras;
    project_extras = std::move(*next.extras);
    follow_project_extras();
  }
  shown_file_name = std::move(next.file_name);
  setWindowTitle(project::window_title(shown_file_name));
  return shown;
}
