// The window's handlers for the drop along the network: the table's context
// menu, the worst point under the totals, the network window and the size
// suggestion.

#include <QFontMetrics>
#include <QMenu>
#include <QToolTip>

#include "app/elide.h"
#include "app/main_window.h"
#include "app/network_window.h"
#include "app/size_dialog.h"
#include "calc/network.h"
#include "calc/number.h"
#include "calc/row_form.h"
#include "calc/size_suggestion.h"
#include "calc/stage_rating.h"
#include "calc/totals.h"

namespace {

const QString copy_text = QStringLiteral("Copy");
const QString network_text = QStringLiteral("Drop along the network...");
const QString suggest_text = QStringLiteral("Suggest cable size...");

}  // namespace

void main_window::setup_table_menu() {
  table_view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    guarded([this, position] { show_table_menu(position); });
  });
}

void main_window::show_table_menu(const QPoint& position) {
  // As lists do: a row outside the selection is selected first, so the menu
  // acts on the row under the pointer; on a selected row the selection stays.
  const int row = table_view->rowAt(position.y());
  if (row >= 0 && !table_view->selectionModel()->isRowSelected(row, QModelIndex())) {
    const QModelIndex index = model->index(row, 0);
    table_view->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  const bool any_selected = first_selected_row().has_value();
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("table_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy =
      menu->addAction(copy_text, this, [this] { guarded([this] { copy_selected(); }); });
  copy->setEnabled(any_selected);
  menu->addSeparator();
  menu->addAction(undo_action);
  menu->addAction(redo_action);
  menu->addSeparator();
  menu->addAction(network_text, this, [this] { guarded([this] { show_network(); }); });
  QAction* suggest =
      menu->addAction(suggest_text, this, [this] { guarded([this] { suggest_cable_size(); }); });
  suggest->setEnabled(any_selected);
  table_menu = menu;
  menu->popup(table_view->viewport()->mapToGlobal(position));
}

void main_window::apply_project_limits() { model->set_limits(project_extras.limits()); }

void main_window::show_network() {
  if (!network_view) {
    network_view = new network_window(*model, this);
    network_view->setAttribute(Qt::WA_DeleteOnClose);
    // The own limit typed there is the project's, and is saved with it.
    network_view->on_own_limit = [this](std::optional<double> limit) {
      project_extras.own_limit_percent = limit;
    };
  }
  network_view->show();
  network_view->raise();
  network_view->activateWindow();
}

void main_window::suggest_cable_size() {
  const std::optional<int> first = first_selected_row();
  if (!first) return;
  const int row = *first;
  // A row of an older file has no core type and formation: the panel's, as
  // the copy into the panel leaves them.
  const calc::form_values panel_now = form_panel->read_form();
  const calc::form_values stage =
      calc::form_of_row(stages.at(row).stage, panel_now.core_type, panel_now.formation);
  if (auto check = calc::compute_stage(stage); !check) {
    show_message(check.error());
    return;
  }
  const std::shared_ptr<const calc::network> net = model->network();
  const std::optional<calc::upstream_drop> upstream = calc::upstream_at(*net, stages.rows(), row);
  QString about = stage_caption(row, stage);
  QString why_not;
  if (upstream) {
    const int feeder =
        net->points[static_cast<std::size_t>(net->point_of_row[static_cast<std::size_t>(row)])]
            .feeder_row;
    const QString volts =
        upstream->volts_known
            ? QStringLiteral(" (%1 V)").arg(calc::fixed_text(upstream->volts.total(), 2))
            : QString();
    about += feeder < 0 ? QStringLiteral("; it starts at the source.")
                        : QStringLiteral("; the drop where it starts: %1 %%2.")
                              .arg(calc::fixed_text(upstream->percent.total(), 2), volts);
  } else {
    const int issue = net->issue_of_row[static_cast<std::size_t>(row)];
    why_not = QStringLiteral("The drop at %1 cannot be followed: %2.")
                  .arg(stage.to.trimmed(),
                       issue < 0 ? QStringLiteral("the row is not part of the network")
                                 : net->issues[static_cast<std::size_t>(issue)].reason);
  }
  if (size_view) size_view->close();
  auto* dialog = new size_dialog(
      stage, upstream, about, why_not, cables,
      [this](const QString& size) { guarded([this, size] { use_suggested_size(size); }); }, this,
      calc::rating_rule{&model->rating_tables(),
                        calc::conditions_of(stages.at(row).stage, model->ratings().defaults())});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The limit at the stage's To point: its circuit's, or the project's own.
  const int point = net->point_of_row[static_cast<std::size_t>(row)];
  const double limit =
      point >= 0 ? net->points[static_cast<std::size_t>(point)].limit
                 : calc::stage_point_limit(
                       stage, upstream,
                       stages.at(row).stage.extras().load.value_or(calc::load_type::other_uses),
                       model->limits());
  dialog->limit_field()->setText(calc::number_text(limit));
  size_view = dialog;
  // Window-modal without waiting: the table cannot change under it.
  dialog->open();
}

void main_window::use_suggested_size(const QString& size) { form_panel->pick_size(size); }

void main_window::setup_worst_point() {
  // Formed each time the network of the changed rows comes in from its worker.
  model->on_network_shown(this, [this] { guarded([this] { show_worst_point(); }); });
  show_worst_point();
}

void main_window::show_worst_point() {
  const std::shared_ptr<const calc::network> net = model->shown_network();
  QString before, name, after, tip, sheet;
  if (net && net->worst >= 0) {
    const calc::network_point& p = net->points[static_cast<std::size_t>(net->worst)];
    before = QStringLiteral("Worst point: ");
    name = net->name_of(p);
    after = QStringLiteral(" %1 %").arg(calc::fixed_text(p.percent, 2));
    // The whole name is in the tooltip, as far as a screen's width can show it.
    tip = elide_lines_to_fit(calc::point_summary(*net, p.row), QFontMetrics(QToolTip::font()),
                             widest_line());
    if (p.above_limit) sheet = QStringLiteral("color: %1;").arg(calc::total_colour_over);
  }
  // Each change re-polishes or re-lays out the label: only what changed is
  // given, as most changes of the rows leave the worst point as it was. A
  // name too long for the bar is elided in the middle.
  worst_label->show_name(before, name, after);
  if (worst_label->toolTip() != tip) worst_label->setToolTip(tip);
  if (worst_label->styleSheet() != sheet) worst_label->setStyleSheet(sheet);
}
