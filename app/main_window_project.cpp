// The window's side of project files: the dialogs, the boxes, the file work
// on its worker while the window stays responsive, and applying a loaded
// project to the panel and the table. Reading, checking and writing live in
// the project module; what a load prepares off the UI thread in
// app/project_load.h.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/main_window.h"
#include "app/network_window.h"
#include "app/size_dialog.h"
#include "project/project_file.h"

namespace {

// How long file work runs before its progress bar shows: shorter work
// would only flash it.
constexpr int progress_delay_ms = 100;

// The buttons that read or change the project, idle while file work runs.
constexpr const char* project_buttons[] = {"save_btn",     "load_btn",           "pdf_btn",
                                           "reset_btn",    "delete_btn",         "design_btn",
                                           "schedule_btn", "report_settings_btn"};

}  // namespace

// ---------------------------------------------------------------- saving

void main_window::save_file() {
  if (file_work_running) return;
  const project::project_context context = current_context();

  const QString path = boxes.ask_save_path(
      QStringLiteral("Save Project"), project::proposed_file_name(context.project_name),
      project::file_suffix, project::file_type_label, project::file_pattern);
  if (path.isEmpty()) return;

  begin_file_work();
  // The records share their cells with the table: a cheap copy, written and
  // let go on the worker. A save never stops halfway: one under way as the
  // window closes completes.
  std::vector<calc::stage_record> records;
  records.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) records.push_back(row.stage);
  files.run([this, path, context, records = std::move(records),
             save = options.save_project](const std::stop_token&) {
    const result<done, QString> saved =
        save ? save(path, context, records) : project::save_project_stages(path, context, records);
    if (saved) unshown_save = true;
    post([this, saved] { guarded([this, saved] { finish_save(saved); }); });
  });
}

void main_window::finish_save(const result<done, QString>& saved) {
  end_file_work();
  if (!saved) {
    show_message(box_kind::error, project::error_title, project::save_failure_text(saved.error()));
    return;
  }
  unshown_save = false;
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

// ---------------------------------------------------------------- loading

void main_window::load_file(const QString& file_path) {
  if (file_work_running) return;
  QString path = file_path;
  if (path.isEmpty()) {
    path = boxes.ask_open_path(QStringLiteral("Load Project"), project::file_type_label,
                               project::file_pattern);
    if (path.isEmpty()) return;
  }
  start_load(path, false, [this, path](result<prepared_load, QString> loaded) {
    finish_load(std::move(loaded), path);
  });
}

load_request main_window::load_request_for(const QString& path, bool sign) const {
  load_request request;
  request.path = path;
  request.shown.reserve(stages.rows().size());
  for (const calc::stage_list_row& row : stages.rows()) request.shown.push_back(row.stage.cells());
  request.tables = &rating_tables();
  // A file without extra data keeps the window's defaults and limits.
  request.defaults_without_context = project_extras.conditions();
  request.limits_without_context = project_extras.limits();
  request.sign = sign;
  request.cell_widths = table_view->widths_to_measure();
  return request;
}

project_load_fn main_window::project_loader() const {
  return options.load_project ? options.load_project : project_load_fn(load_watched);
}

void main_window::start_load(const QString& path, bool sign,
                             std::function<void(result<prepared_load, QString>)> then) {
  begin_file_work();
  files.run([this, request = load_request_for(path, sign), load = project_loader(),
             then = std::move(then)](const std::stop_token& stop) {
    auto loaded = std::make_shared<result<prepared_load, QString>>(prepare_load(
        request, load,
        [this](int percent) { post([this, percent] { show_file_progress(percent); }); },
        [&stop] { return stop.stop_requested(); }));
    // A load stopped by the window's close has nothing to show.
    if (stop.stop_requested()) return;
    post([this, loaded, then] {
      end_file_work();
      guarded([&] { then(std::move(*loaded)); });
    });
  });
}

void main_window::finish_load(result<prepared_load, QString> loaded, const QString& path) {
  // The whole document was read and checked before anything changes, so a
  // file that cannot be loaded leaves the user's rows and choices alone.
  if (!loaded) {
    show_message(box_kind::error, project::error_title, project::load_failure_text(loaded.error()));
    return;
  }
  prepared_load& ready = loaded.value();
  apply_project(std::move(ready.data), QFileInfo(path).fileName(), QStringLiteral("Load Project"),
                &ready);
  // The rows and choices are those of the file now.
  history.setClean();
}

void main_window::apply_project(project::project_data opened, const QString& file_name,
                                const QString& step, prepared_load* prepared) {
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
  std::vector<calc::stage_list_row> rows = prepared ? stages.number_rows(std::move(prepared->rows))
                                                    : stages.make_rows(std::move(opened.rows));
  // What the load's worker found for these rows is shown as it is, not
  // formed again here.
  if (prepared) table_view->know_widths(prepared->cell_widths);
  if (prepared)
    model->expect_table(calc::identity_of(rows), std::move(prepared->readings),
                        std::move(prepared->network), prepared->limits,
                        std::move(prepared->verdicts), prepared->defaults,
                        std::move(prepared->drops));
  record(new swap_rows_command(
      history_scope_of(), std::move(rows), [this, face] { *face = swap_face(std::move(*face)); },
      step));
  // The group shows the defaults of the project now shown.
  use_default_conditions();
}

// ---------------------------------------------------------------- start-up

void main_window::check_for_opened_file() {
  if (arguments.size() < 2) return;
  const QString path = arguments.at(1);
  if (!project::is_project_path(path)) return;
  // Before the window is shown: read here and now, signed so that the look
  // again a moment later can tell whether the file changed.
  auto loaded = prepare_load(load_request_for(path, true), project_loader(), {}, {});
  if (loaded) opened_signature = loaded->signature;
  finish_load(std::move(loaded), path);
  // The project named on the command line is where the history starts.
  history.clear();
}

void main_window::check_opened_file_again() {
  // Work begun since start-up is the user's: it is not replaced.
  if (file_work_running || history.count() > 0) {
    look_again_pending = false;
    return;
  }
  const QString path = arguments.at(1);
  // The file is read again only when it changed since start-up read it: its
  // size, time or content differ. The hash is formed on the worker, while
  // the window takes no edits, as during the load that may follow.
  begin_file_work();
  files.run([this, path, signature = opened_signature](const std::stop_token& stop) {
    bool same = false;
    if (signature) {
      const project::file_signature stamp = project::stamp_of(path);
      if (stamp.size == signature->size && stamp.modified_ms == signature->modified_ms) {
        const auto now = project::signature_of(path, [&stop] { return stop.stop_requested(); });
        same = now && *now == *signature;
      }
    }
    if (stop.stop_requested()) return;
    post([this, path, same] {
      end_file_work();
      look_again_pending = !same;
      if (same) return;
      guarded([this, path] {
        start_load(path, true, [this, path](result<prepared_load, QString> loaded) {
          look_again_pending = false;
          if (loaded) opened_signature = loaded->signature;
          finish_load(std::move(loaded), path);
          history.clear();
        });
      });
    });
  });
}

// ---------------------------------------------------------------- file work

void main_window::begin_file_work() {
  file_work_running = true;
  focus_before_file_work = QApplication::focusWidget();
  // Refused at once; greyed only once the work lasts, so that a short save
  // does not flash the whole window.
  // The network window's own limit and the size dialog's pick change the
  // project too.
  std::vector<QPointer<QWidget>> locked{form_panel, table_view, network_view.data(),
                                        size_view.data()};
  for (const char* name : project_buttons)
    if (auto* button = findChild<QPushButton*>(QLatin1String(name))) locked.emplace_back(button);
  edit_lock.engage(std::move(locked));
  undo_action->setEnabled(false);
  redo_action->setEnabled(false);
  if (!file_progress_delay) {
    file_progress_delay = new QTimer(this);
    file_progress_delay->setSingleShot(true);
    file_progress_delay->setInterval(progress_delay_ms);
    connect(file_progress_delay, &QTimer::timeout, this, [this] { show_file_work(); });
  }
  file_progress_delay->start();
}

void main_window::show_file_work() {
  if (!file_work_running) return;
  file_work_shown = true;
  if (!file_progress) {
    // Made at the first long file work: the first frame has no need of it.
    auto* figures = findChild<QWidget*>(QStringLiteral("summary_figures"));
    file_progress = new QProgressBar(figures);
    file_progress->setObjectName(QStringLiteral("file_progress"));
    // A thin bar under the figures: beside them it would take their room.
    file_progress->setFixedSize(150, 8);
    file_progress->setRange(0, 100);
    file_progress->setTextVisible(false);
    // Before the column's closing stretch.
    if (auto* column = qobject_cast<QVBoxLayout*>(figures->layout()))
      column->insertWidget(column->count() - 1, file_progress, 0, Qt::AlignLeft);
  }
  file_progress->setValue(last_file_progress);
  file_progress->show();
  table_view->setEnabled(false);
  for (const char* name : project_buttons)
    if (auto* button = findChild<QPushButton*>(QLatin1String(name))) button->setEnabled(false);
  // The panel in a turn of its own: each region is restyled and repainted
  // greyed, and together they would hold the event loop too long.
  ++panel_to_follow;
  post([this] { follow_file_work_in_panel(); });
}

void main_window::follow_file_work_in_panel() {
  --panel_to_follow;
  const bool greyed = file_work_running && file_work_shown;
  if (form_panel->isEnabled() == greyed) form_panel->setEnabled(!greyed);
  if (!greyed && !file_work_running && focus_before_file_work) focus_before_file_work->setFocus();
}

void main_window::end_file_work() {
  file_work_running = false;
  last_file_progress = 0;
  file_progress_delay->stop();
  edit_lock.release();
  undo_action->setEnabled(history.canUndo());
  redo_action->setEnabled(history.canRedo());
  if (!file_work_shown) return;
  file_work_shown = false;
  file_progress->hide();
  table_view->setEnabled(true);
  for (const char* name : project_buttons)
    if (auto* button = findChild<QPushButton*>(QLatin1String(name))) button->setEnabled(true);
  // The panel two turns later, once the table is repainted with what the
  // work brought: the two repaints take a turn each.
  ++panel_to_follow;
  post([this] { post([this] { follow_file_work_in_panel(); }); });
}

void main_window::show_file_progress(int percent) {
  if (!file_work_running) return;
  last_file_progress = percent;
  if (file_progress) file_progress->setValue(percent);
}
