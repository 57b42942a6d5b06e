#include "app/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "app/name_label.h"
#include "app/sidebar_area.h"
#include "app/window_fit.h"
#include "calc/row_copy.h"
#include "calc/stage_rating.h"
#include "calc/tab_text.h"
#include "common/support_folder.h"
#include "panel/segoe.h"
#include "panel/spaced.h"
#include "panel/wrapping_label.h"
#include "project/project_texts.h"

namespace {

// The totals line asks for the width of its text on one line; when the bar
// cannot give that much it wraps rather than losing the end of the figures.
class totals_label : public panel::wrapping_label {
 public:
  using wrapping_label::wrapping_label;
  QSize sizeHint() const override {
    QSize hint = wrapping_label::sizeHint();
    const QMargins m = contentsMargins();
    hint.setWidth(
        std::max(hint.width(), fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2));
    return hint;
  }
};

// Styles the window's own windows as each is shown: its first polish, before
// its first frame, tells the window.
class child_window_styler : public QObject {
 public:
  child_window_styler(std::function<void()> style, QObject* parent)
      : QObject(parent), style_(std::move(style)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished) {
      const auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
      if (child && child->isWindow()) style_();
    }
    return false;
  }

 private:
  std::function<void()> style_;
};

// The window's icon of the images of its file; none: the toolkit's default.
QIcon window_icon(const QList<QImage>& images) {
  QIcon icon;
  for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

}  // namespace

main_window::main_window(dialogs& boxes_in, QStringList arguments_in, window_options options_in)
    : QWidget(nullptr),
      boxes(boxes_in),
      arguments(std::move(arguments_in)),
      options(std::move(options_in)) {
  if (options.program_dir.isEmpty()) options.program_dir = QCoreApplication::applicationDirPath();
  setObjectName(QStringLiteral("tridano"));
  // The palette first, so every widget is built with the colours it keeps.
  setPalette(appearance_palette(current_appearance));

  setWindowTitle(project::window_title(shown_file_name));
  // 1350x950 where the screen has room, else the screen's area at its top left.
  const window_fit opening = fit_window(QSize(1350, 950), screen()->availableGeometry());
  resize(opening.size);
  if (opening.position) move(*opening.position);

  // The pictures are read on a thread of their own while the widgets are built.
  pictures_reading = std::async(std::launch::async, read_window_pictures,
                                asset_path(QStringLiteral("logo.ico")), formation_picture_path())
                         .share();
  setup_ui();
  hide_groups_until_first_frame();
  // A missing or unreadable icon leaves the toolkit's default icon.
  const QIcon icon = window_icon(pictures().icon);
  if (!icon.availableSizes().isEmpty()) setWindowIcon(icon);
  pictures_reading = {};  // the images are the icon's and the panel's now
  // Styled once it is built: every widget is polished once, in its place.
  options.style(*this, current_appearance);
  show_stages_in_table();
  place_sidebar_panel();
  installEventFilter(new child_window_styler([this] { style_child_windows(); }, this));
  form_panel->update_csa_options();

  // Return and the keypad's Enter run add_stage: see keyPressEvent.

  // The copy runs after whatever handler changed the selection has finished.
  connect(table_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { post([this] { guarded([this] { load_selected_to_entries(); }); }); });
  table_view->set_press_handler([this](int y) { guarded([this, y] { handle_click(y); }); });
  setup_table_menu();
  setup_worst_point();
  setup_history();
  setup_recovery();

  guarded([this] { check_for_opened_file(); });
  guarded([this] { restored_at_start = offer_recovery(); });
  if (arguments.size() > 1 && !restored_at_start) {
    const QString path = arguments.at(1);
    if (QFileInfo::exists(path) && project::is_project_path(path)) {
      look_again_pending = true;
      QTimer::singleShot(200, this, [this] { guarded([this] { check_opened_file_again(); }); });
    }
  }

  form_panel->refill_figure_on_cable_writes();
  form_panel->update_mv_amp();
}

main_window::~main_window() {
  // A load under way stops; a save under way completes. Its end is not
  // shown, but a completed save leaves no recovery file behind.
  files.close();
  if (unshown_save) history.setClean();
  // Nothing asks at close: work not yet in a file stays in the recovery file.
  if (recovery_timer && recovery_timer->isActive()) guarded([this] { write_recovery(); });
  // The history's end is no change of the work.
  QObject::disconnect(&history, nullptr, this, nullptr);
  // Both workers see the stop within a second; they stop side by side.
  update_check_worker.request_stop();
  update_download_worker.request_stop();
  if (update_check_worker.joinable()) update_check_worker.join();
  if (update_download_worker.joinable()) update_download_worker.join();
  // The view goes with the widgets; detach it from the model first.
  if (table_view) table_view->setModel(nullptr);
}

// ---------------------------------------------------------------- start-up

void main_window::setup_ui() {
  grid = new QGridLayout(this);
  // The window takes no minimum size from its contents: on a small screen
  // the user can still make it narrower than the summary bar's buttons.
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  // Without a minimum of its own, Qt's windows platform holds a top-level
  // window to its contents' minimum size hint.
  setMinimumSize(1, 1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);
  grid->setRowStretch(1, 0);
  grid->setRowStretch(2, 0);

  build_sidebar();
  build_table_area();
  build_version_bar();
  build_summary_bar();
}

void main_window::build_sidebar() {
  auto* sidebar = new sidebar_area(this);
  sidebar->setObjectName(QStringLiteral("sidebar"));
  sidebar->setFixedWidth(380);
  sidebar->setWidgetResizable(true);
  sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sidebar->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sidebar->setFrameShape(QFrame::NoFrame);
  panel::input_panel::hooks hooks;
  hooks.add = [this] { guarded([this] { add_stage(); }); };
  hooks.change_theme = [this](const QString& choice) {
    guarded([this, choice] { change_theme(choice); });
  };
  hooks.run = [this](const std::function<void()>& reaction) { guarded(reaction); };
  // The panel's first text field lays its text out.
  if (options.before_first_text) options.before_first_text();
  form_panel = new panel::input_panel(cables, pictures().formation, std::move(hooks));
  build_circuit_group();
  build_conditions_group();
  // In the scroll area, but not yet its contents: the area measures what it
  // is given at once, and the panel is measured only once it has its style
  // (see place_sidebar_panel).
  form_panel->setParent(sidebar);
  grid->addWidget(sidebar, 0, 0, 2, 1);
}

void main_window::place_sidebar_panel() {
  // The area sizes the panel to its width when it lays out: marked as sized,
  // the panel is not sized to its own measure once more before that.
  form_panel->setAttribute(Qt::WA_Resized);
  findChild<sidebar_area*>(QStringLiteral("sidebar"))->setWidget(form_panel);
}

void main_window::hide_groups_until_first_frame() {
  for (QWidget* group : panel_groups()) group->hide();
  groups_wait_for_first_frame = true;
}

const calc::rating_tables& main_window::rating_tables() const { return ratings_reading.get(); }

const window_pictures& main_window::pictures() const { return pictures_reading.get(); }

void main_window::show_stages_in_table() {
  table_view->setModel(model.get());
  // The set widths; once the view has its size the columns share its width.
  for (int column = 0; column < model->columnCount(); ++column)
    table_view->horizontalHeader()->resizeSection(column, stage_table_view::set_width(column));
}

void main_window::build_table_area() {
  auto* main_frame = new QFrame(this);
  main_frame->setObjectName(QStringLiteral("main_frame"));
  auto* inner = new QVBoxLayout(main_frame);
  inner->setContentsMargins(10, 10, 10, 10);

  table_view = new stage_table_view(main_frame);
  table_view->setObjectName(QStringLiteral("tree"));
  model = std::make_unique<stage_table_model>(stages, rating_tables());
  inner->addWidget(table_view);

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 10, 20, 10);
  cell->addWidget(main_frame);
  grid->addLayout(cell, 0, 1);
}

void main_window::build_version_bar() {
  version_frame = new QFrame(this);
  version_frame->setObjectName(QStringLiteral("version_frame"));
  version_frame->setFixedHeight(80);
  version_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  version_layout = new QHBoxLayout(version_frame);
  version_layout->setContentsMargins(0, 0, 0, 0);
  version_layout->setSpacing(0);

  update_manifest_url = options.manifest_address;
  version_label = new QLabel(QStringLiteral("Version: %1").arg(CURRENT_VERSION), version_frame);
  version_label->setObjectName(QStringLiteral("ver_label"));
  version_label->setFont(panel::segoe(11));
  version_layout->addWidget(
      panel::spaced(version_frame, version_label, {10, 5, 10, 5}, Qt::AlignLeft));

  // Created now, placed behind version_label only once a newer version is announced.
  new_ver_label = new QLabel(QString(), version_frame);
  new_ver_label->setObjectName(QStringLiteral("new_ver_label"));
  new_ver_label->setFont(panel::segoe(11, true));
  new_ver_label->setStyleSheet(QStringLiteral("color: #2ecc71;"));
  new_ver_label->hide();
  update_btn = new QPushButton(QStringLiteral("Update Now"), version_frame);
  update_btn->setObjectName(QStringLiteral("update_btn"));
  update_btn->setFixedWidth(120);
  update_btn->hide();
  connect(update_btn, &QPushButton::clicked, this, [this] { guarded([this] { start_update(); }); });
  version_layout->addStretch(1);
  // The exports that the summary bar has no room for, and the report's
  // settings, at the bar's right end.
  const struct {
    const char* text;
    const char* name;
    void (main_window::*action)();
  } exports[] = {{"Export Design Report...", "design_btn", &main_window::export_design_report},
                 {"Export Schedule...", "schedule_btn", &main_window::export_schedule},
                 {"Report Settings...", "report_settings_btn", &main_window::edit_report_settings}};
  for (const auto& e : exports) {
    auto* button = new QPushButton(QString::fromLatin1(e.text), version_frame);
    button->setObjectName(QLatin1String(e.name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    connect(button, &QPushButton::clicked, this,
            [this, action = e.action] { guarded([this, action] { (this->*action)(); }); });
    version_layout->addWidget(panel::spaced(version_frame, button, {5, 5, 5, 5}, Qt::AlignVCenter));
  }

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 0, 20, 0);
  cell->addWidget(version_frame);
  grid->addLayout(cell, 1, 1);

  // The update check worker starts here, after the version bar's widgets
  // exist and before the summary bar is built.
  start_update_check();
}

void main_window::build_summary_bar() {
  auto* summary_frame = new QFrame(this);
  summary_frame->setObjectName(QStringLiteral("summary_frame"));
  summary_frame->setFixedHeight(80);
  summary_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* bar = new QHBoxLayout(summary_frame);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);

  // The figures, one under the other at the bar's left: the totals line, the
  // worst point and, while there are any, the stages over their rating or
  // without one. Side by side the buttons would leave the worst point no room.
  auto* figures = new QWidget(summary_frame);
  figures->setObjectName(QStringLiteral("summary_figures"));
  auto* figures_layout = new QVBoxLayout(figures);
  figures_layout->setContentsMargins(20, 0, 20, 0);
  figures_layout->setSpacing(2);
  figures_layout->addStretch(1);
  // In a narrow window the buttons keep their widths; the totals then break
  // onto further lines rather than being cut off.
  total_label = new totals_label(calc::initial_totals_text(), figures);
  total_label->setObjectName(QStringLiteral("total_label"));
  total_label->setFont(panel::segoe(18, true));
  figures_layout->addWidget(total_label);
  // Under the totals: the point of the network with the largest drop.
  worst_label = new name_label(figures);
  worst_label->setObjectName(QStringLiteral("worst_label"));
  worst_label->setFont(panel::segoe(12, true));
  worst_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  figures_layout->addWidget(worst_label);
  // How many stages are over their rating or have none.
  rating_label = new panel::wrapping_label({}, figures);
  rating_label->setObjectName(QStringLiteral("rating_label"));
  rating_label->setFont(panel::segoe(12, true));
  rating_label->setStyleSheet(QStringLiteral("color: %1;").arg(calc::total_colour_over));
  rating_label->setVisible(false);  // shown while a stage is over its rating or has none
  figures_layout->addWidget(rating_label);
  figures_layout->addStretch(1);
  bar->addWidget(figures, 1);

  const auto make_button = [this](const QString& text, const char* name, int width,
                                  std::function<void()> action) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    if (width > 0) button->setFixedWidth(width);
    connect(button, &QPushButton::clicked, this,
            [this, action = std::move(action)] { guarded(action); });
    return button;
  };
  QPushButton* const pdf_btn =
      make_button(QStringLiteral("Export PDF Report"), "pdf_btn", 135, [this] { export_pdf(); });
  QPushButton* const buttons[] = {
      make_button(QStringLiteral("Save Project"), "save_btn", 100, [this] { save_file(); }),
      // Load without a path asks for the file.
      make_button(QStringLiteral("Load Project"), "load_btn", 100, [this] { load_file(); }),
      pdf_btn, make_button(QStringLiteral("RESET"), "reset_btn", 0, [this] { reset(); }),
      make_button(QStringLiteral("DELETE"), "delete_btn", 0, [this] { delete_selected(); })};
  for (QPushButton* button : buttons) {
    const int above = button == pdf_btn ? 10 : 0;
    bar->addWidget(panel::spaced(summary_frame, button, {10, above, 10, above}, Qt::AlignVCenter));
  }

  auto* cell = new QVBoxLayout;
  cell->setContentsMargins(20, 10, 20, 10);
  cell->addWidget(summary_frame);
  grid->addLayout(cell, 2, 1);
}

void main_window::change_theme(const QString& choice) {
  current_appearance =
      choice.toLower() == QLatin1String("dark") ? appearance::dark : appearance::light;
  // Message boxes and dialogs are windows of their own; they follow the
  // application's palette.
  QApplication::setPalette(appearance_palette(current_appearance));
  setPalette(appearance_palette(current_appearance));
  options.style(*this, current_appearance);
  // A widget under a style sheet takes the application's palette, not its
  // parent's, when it is polished; a change of the application's palette
  // reaches it only through a parent whose palette changes, and so misses
  // the widgets whose sheet and parents stay as they were (the table's row
  // numbers and its corner, built while another window had the application
  // in the other appearance). Each takes the application's palette again.
  for (QWidget* child : findChildren<QWidget*>()) {
    if (!child->testAttribute(Qt::WA_StyleSheet)) continue;
    QEvent changed(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(child, &changed);
  }
  style_child_windows();
}

void main_window::style_child_windows() {
  const QString sheet = appearance_style_sheet(current_appearance);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isWindow() && child->styleSheet() != sheet) child->setStyleSheet(sheet);
}

bool main_window::runs_installed() const { return has_support_folder(options.program_dir); }

QString main_window::asset_path(const QString& rel_path) const {
  return ::asset_path(options.program_dir, options.working_dir, rel_path);
}

QString main_window::formation_picture_path() const {
  const QString name = QStringLiteral("formating.png");
  if (runs_installed()) return asset_path(name);
  return QDir::cleanPath(QDir(options.program_dir).filePath(name));
}

// ---------------------------------------------------------------- stages

void main_window::add_stage() {
  result<calc::stage_row, message> row = calc::compute_stage(form_panel->read_form());
  if (!row) {
    show_message(row.error());
    form_panel->mark_missing_fields();
    return;
  }
  // The first selected row takes the new cells and keeps the data that is
  // not a cell; without a selection the stage is appended.
  const auto conditions = conditions_to_keep();
  if (!conditions) {
    show_message(box_kind::error, QStringLiteral("Input Error"), conditions.error());
    return;
  }
  calc::stage_record stage(std::move(row).value());
  const std::optional<int> at = first_selected_row();
  calc::stage_extras extras = at ? stages.at(*at).stage.extras() : calc::stage_extras{};
  extras.conditions = *conditions;
  extras.load = load_to_keep(extras.load);
  stage.set_extras(extras);
  if (at) {
    record(new stage_command(history_scope_of(), stages.at(*at).id, std::move(stage),
                             QStringLiteral("Update Selected Row")));
    // The deselection is a selection change: the copy of any row still
    // selected runs once this handler has finished.
    table_view->selectionModel()->select(model->index(*at, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    form_panel->set_editing(false);
  } else {
    std::vector<row_block> added(1);
    added[0].at = stages.size();
    added[0].count = 1;
    added[0].rows.push_back(stages.make_row(std::move(stage)));
    record(new blocks_command(history_scope_of(), blocks_command::kind::insert, std::move(added),
                              QStringLiteral("Add")));
  }
  if (total_failure) {
    if (total_failure->what == calc::totals_failure::kind::not_a_number)
      show_message(input_error(not_numbers_text));
    else
      show_message(unexpected_error(total_failure->reason));
  }
}

void main_window::load_selected_to_entries() {
  const std::optional<int> row = first_selected_row();
  if (!row) return;
  form_panel->fill_from(calc::copy_of_row(stages.at(*row).stage));
  conditions_panel->set_conditions(
      calc::conditions_of(stages.at(*row).stage, model->ratings().defaults()));
  circuit_panel->set_load(
      stages.at(*row).stage.extras().load.value_or(calc::load_type::other_uses));
}

void main_window::handle_click(int y) {
  if (table_view->rowAt(y) >= 0) return;  // the view selects the row, and the copy follows
  end_editing();
}

void main_window::end_editing() {
  table_view->selectionModel()->clearSelection();
  form_panel->set_editing(false);
}

void main_window::delete_selected() {
  std::vector<row_block> doomed;
  for (const auto& [first, last] : selected_blocks()) {
    row_block block;
    block.at = first;
    block.count = last - first + 1;
    doomed.push_back(std::move(block));
  }
  if (doomed.empty()) {
    (void)update_total();  // a failure here is contained; nothing was deleted
    return;
  }
  // The history keeps the rows taken out; a command that is dropped frees
  // many thousand of them on a thread of the window's, so the window
  // answers at once.
  record(new blocks_command(history_scope_of(), blocks_command::kind::take, std::move(doomed),
                            QStringLiteral("Delete")));
}

void main_window::copy_selected() {
  std::vector<calc::stage_row> rows;
  for (const auto& [first, last] : selected_blocks())
    for (int row = first; row <= last; ++row) rows.push_back(stages.at(row).stage.cells());
  if (rows.empty()) return;
  QGuiApplication::clipboard()->setText(calc::rows_as_tab_text(rows));
}

void main_window::reset() {
  if (stages.empty()) {
    (void)update_total();
    return;
  }
  // The old rows go into the history whole, without a row moved or freed.
  record(new swap_rows_command(history_scope_of(), {}, {}, QStringLiteral("RESET")));
}

result<calc::totals_line, calc::totals_failure> main_window::update_total() {
  const calc::rating_tracker& ratings = model->ratings();
  const QString counts = calc::rating_counts_text(ratings.over_count(), ratings.unrated_count());
  if (counts != rating_label->text()) {
    rating_label->setText(counts);
    rating_label->setVisible(!counts.isEmpty());
  }
  result<calc::totals_line, calc::totals_failure> totals = model->totals().total();
  if (totals) {
    total_label->setText(totals->text);
    // A new style sheet re-polishes the label; give it one only on a change.
    if (total_colour != totals->colour) {
      total_colour = totals->colour;
      total_label->setStyleSheet(QStringLiteral("color: %1;").arg(total_colour));
    }
  }
  return totals;
}

std::optional<int> main_window::first_selected_row() const {
  std::optional<int> first;
  for (const QItemSelectionRange& range : table_view->selectionModel()->selection())
    if (!first || range.top() < *first) first = range.top();
  return first;
}

std::vector<std::pair<int, int>> main_window::selected_blocks() const {
  std::vector<std::pair<int, int>> blocks;
  for (const QItemSelectionRange& range : table_view->selectionModel()->selection())
    blocks.emplace_back(range.top(), range.bottom());
  std::sort(blocks.begin(), blocks.end());
  // Ranges may touch or overlap: join them.
  std::vector<std::pair<int, int>> joined;
  for (const auto& block : blocks) {
    if (!joined.empty() && block.first <= joined.back().second + 1)
      joined.back().second = std::max(joined.back().second, block.second);
    else
      joined.push_back(block);
  }
  return joined;
}

// ---------------------------------------------------------------- plumbing

void main_window::post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void main_window::show_message(box_kind kind, const QString& title, const QString& text) {
  boxes.show_message(kind, title, text);
}

void main_window::guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    show_message(unexpected_error(QString::fromLocal8Bit(e.what())));
  } catch (...) {
    show_message(unexpected_error(QStringLiteral("unknown failure")));
  }
}

void main_window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (fitted_on_screen || event->spontaneous()) return;
  fitted_on_screen = true;
  // Now the frame is known: all of it, title bar included, on the screen.
  if (const auto inside = fit_frame(frameGeometry(), geometry(), screen()->availableGeometry()))
    setGeometry(*inside);
}

void main_window::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!groups_wait_for_first_frame) return;
  groups_wait_for_first_frame = false;
  // After the frame this paint belongs to.
  post([this] {
    for (QWidget* group : panel_groups()) group->show();
  });
}

void main_window::keyPressEvent(QKeyEvent* event) {
  // Fields, drop-downs, buttons and the table leave these keys unhandled,
  // so they arrive here from whichever widget has the focus. A text field
  // keeps Delete and Copy for its own text.
  // While file work runs the table and the panel take no edits.
  if (file_work_running) {
    QWidget::keyPressEvent(event);
    return;
  }
  std::function<void()> handler;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    handler = [this] { add_stage(); };
  else if (event->key() == Qt::Key_Escape)
    handler = [this] { end_editing(); };
  else if (event->key() == Qt::Key_Delete && first_selected_row())
    handler = [this] { delete_selected(); };
  else if (event->matches(QKeySequence::Copy) && first_selected_row())
    handler = [this] { copy_selected(); };
  if (!handler) {
    QWidget::keyPressEvent(event);
    return;
  }
  guarded(handler);
  event->accept();
}
