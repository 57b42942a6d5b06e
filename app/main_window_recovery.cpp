// The window's recovery file: while the project differs from its file, a
// moment after each change the rows and the project's texts are handed to
// the recovery store's thread; at the next start an earlier window's file
// is offered back.

#include <QLineEdit>
#include <QTimer>

#include "app/main_window.h"
#include "project/project_file.h"

namespace {

// How long after a change the recovery file is written at the latest.
constexpr int recovery_delay_ms = 500;

}  // namespace

void main_window::setup_recovery() {
  if (options.recovery_folder.isEmpty()) return;
  recovery = std::make_unique<recovery_store>(options.recovery_folder);
  recovery_timer = new QTimer(this);
  recovery_timer->setObjectName(QStringLiteral("recovery_timer"));
  recovery_timer->setSingleShot(true);
  recovery_timer->setInterval(recovery_delay_ms);
  connect(recovery_timer, &QTimer::timeout, this,
          [this] { guarded([this] { write_recovery(); }); });
  connect(&history, &QUndoStack::indexChanged, this, [this] { work_changed(); });
  connect(&history, &QUndoStack::cleanChanged, this, [this] { work_changed(); });
  // The project's name is part of the work too.
  if (auto* name = form_panel->findChild<QLineEdit*>(QStringLiteral("ent_project")))
    connect(name, &QLineEdit::textChanged, this, [this] {
      if (!history.isClean()) work_changed();
    });
}

void main_window::work_changed() {
  if (!recovery) return;
  if (history.isClean()) {
    recovery_timer->stop();
    recovery->remove();
    return;
  }
  // At most a moment after the first change, however many follow it.
  if (!recovery_timer->isActive()) recovery_timer->start();
}

void main_window::write_recovery(std::optional<recovery_store::orphan> replaced) {
  if (!recovery || history.isClean()) return;
  // The rows as they stand, shared with the table: read, written and let
  // go on the store's thread.
  project::project_context context = current_context();
  // The title's file, so that the work comes back under its title.
  if (!shown_file_name.isEmpty()) context.extras.file_name = shown_file_name;
  recovery->save(std::move(context), stages.snapshot(), std::move(replaced));
}

bool main_window::offer_recovery() {
  if (!recovery) return false;
  std::optional<recovery_store::orphan> found = recovery->find_orphan();
  if (!found) return false;
  const QString when = found->written.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  const bool wanted = boxes.ask_yes_no(QStringLiteral("Tridano"),
                                       QStringLiteral("Restore the unsaved work of %1?").arg(when));
  if (!wanted) {
    recovery_store::discard(*found);
    return false;
  }
  auto opened = project::load_project_file(found->path);
  if (!opened) {
    // What cannot be read back is of no use kept.
    show_message(box_kind::error, project::error_title, project::load_failure_text(opened.error()));
    recovery_store::discard(*found);
    return false;
  }
  project::project_data restored = std::move(opened).value();
  const QString file_name =
      restored.context ? restored.context->extras.file_name.value_or(QString()) : QString();
  apply_project(std::move(restored), file_name, QStringLiteral("Restore"));
  history.resetClean();  // a step of its own, whose undo is a change too
  // The work is this window's now, written in order after what its store
  // was handed before; the earlier file goes once this window's is written.
  write_recovery(std::move(found));
  return true;
}
