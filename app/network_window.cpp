#include "app/network_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/drop_profile_view.h"
#include "app/elide.h"
#include "app/network_points_model.h"
#include "app/stage_table_model.h"
#include "calc/number.h"
#include "calc/totals.h"
#include "panel/numeric_field.h"

namespace {

// A chosen point keeps the red of a drop above its limit: its row is
// highlighted in that red instead of the selection's blue, under white text.
class verdict_delegate : public QStyledItemDelegate {
 public:
  verdict_delegate(const network_points_model& points, QObject* parent)
      : QStyledItemDelegate(parent), points_(points) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected) || !points_.above_limit(index.row())) return;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      option->palette.setColor(group, QPalette::Highlight, QColor(calc::total_colour_over));
      option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
  }

 private:
  const network_points_model& points_;
};

}  // namespace

network_window::network_window(stage_table_model& table, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(table), model_(std::make_unique<network_points_model>()) {
  setObjectName(QStringLiteral("network_window"));
  setWindowTitle(title);
  resize(900, 700);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* limit_label = new QLabel(QStringLiteral("Own limit (%):"), this);
  limit_field_ = new QLineEdit(this);
  limit_field_->setObjectName(QStringLiteral("network_limit"));
  limit_field_->setValidator(new panel::numeric_rule(limit_field_));
  limit_field_->setPlaceholderText(QStringLiteral("per circuit"));
  limit_field_->setToolTip(
      QStringLiteral("A limit of the project's own, for every point; left empty, each point has "
                     "its circuit's limit by IEC 60364-5-52 Annex G"));
  limit_field_->setFixedWidth(90);
  if (table_.limits().own_limit)
    limit_field_->setText(calc::number_text(*table_.limits().own_limit));
  limit_label->setBuddy(limit_field_);
  worst_ = new QLabel(this);
  worst_->setObjectName(QStringLiteral("network_worst"));
  top->addWidget(limit_label);
  top->addWidget(limit_field_);
  top->addSpacing(20);
  top->addWidget(worst_, 1);
  layout->addLayout(top);
  sources_ = new QLabel(this);
  sources_->setObjectName(QStringLiteral("network_sources"));
  sources_->setWordWrap(true);
  layout->addWidget(sources_);

  points_ = new QTableView(this);
  points_->setObjectName(QStringLiteral("network_points"));
  points_->setModel(model_.get());
  points_->setSelectionBehavior(QAbstractItemView::SelectRows);
  points_->setSelectionMode(QAbstractItemView::SingleSelection);
  points_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  points_->setWordWrap(false);
  points_->verticalHeader()->setVisible(false);
  // Fixed row heights keep a list of many thousand points quick to show.
  points_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  points_->verticalHeader()->setDefaultSectionSize(points_->fontMetrics().height() + 8);
  points_->setItemDelegate(new verdict_delegate(*model_, points_));
  QHeaderView* heads = points_->horizontalHeader();
  // The path takes what room there is; the note keeps the width of its
  // longest text, so that it is never cut off.
  heads->setStretchLastSection(false);
  heads->setSectionResizeMode(network_points_model::path, QHeaderView::Stretch);
  const QFontMetrics metrics = points_->fontMetrics();
  int note_width = metrics.horizontalAdvance(QStringLiteral("Note"));
  for (const QString& n : network_points_model::note_texts())
    note_width = std::max(note_width, metrics.horizontalAdvance(n));
  points_->setColumnWidth(network_points_model::note, note_width + 24);
  points_->setColumnWidth(network_points_model::point, 130);
  for (int c : {network_points_model::stage_percent, network_points_model::percent,
                network_points_model::limit, network_points_model::verdict,
                network_points_model::volts, network_points_model::length})
    points_->setColumnWidth(c, 72);
  points_->setColumnWidth(network_points_model::voltage, 84);
  resize(std::max(width(), 130 + 6 * 72 + 84 + 300 + note_width + 60), height());

  profile_ = new drop_profile_view(this);

  auto* issues_box = new QWidget(this);
  auto* issues_layout = new QVBoxLayout(issues_box);
  issues_layout->setContentsMargins(0, 0, 0, 0);
  issues_title_ = new QLabel(QStringLiteral("Rows that cannot be followed:"), issues_box);
  issues_ = new QListWidget(issues_box);
  issues_->setObjectName(QStringLiteral("network_issues"));
  issues_layout->addWidget(issues_title_);
  issues_layout->addWidget(issues_);
  marked_title_ = new QLabel(
      QStringLiteral("Followed, but marked (the per cents of different voltages added):"),
      issues_box);
  marked_ = new QListWidget(issues_box);
  marked_->setObjectName(QStringLiteral("network_marked"));
  issues_layout->addWidget(marked_title_);
  issues_layout->addWidget(marked_);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(points_);
  split->addWidget(profile_);
  split->addWidget(issues_box);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 4);
  split->setStretchFactor(2, 1);
  layout->addWidget(split, 1);

  // The table's worker evaluates the network after each change; the window
  // shows each one that the table shows.
  table_.on_network_shown(this, [this] { refresh(); });
  connect(limit_field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { limit_edited(text); });
  connect(points_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { chosen_changed(); });

  refresh();
}

network_window::~network_window() { points_->setModel(nullptr); }

void network_window::refresh() {
  // Before the table's first network is in, the window opens on one of its
  // own; after that, it never waits for one.
  net_ = table_.shown_network();
  if (!net_) net_ = table_.network();
  std::vector<int> order = calc::worst_first(*net_);
  {
    const QSignalBlocker quiet(points_->selectionModel());
    model_->set_network(net_, std::move(order));
  }
  // The chosen point stays chosen while a point of its name exists; at first,
  // and when it has gone, the worst point is chosen.
  const int kept = kept_point();
  if (!choose_index(kept >= 0 ? kept : (model_->order().empty() ? -1 : model_->order().front())))
    chosen_changed();
  show_sources();
  show_issues();
  show_worst();
}

void network_window::show_issues() {
  issues_->clear();
  marked_->clear();
  // At most listed_issues lines in each list; the rest are counted.
  std::size_t left_out = 0, marked = 0;
  for (const calc::network_issue& issue : net_->issues) {
    const bool out = calc::leaves_row_out(issue.problem);
    std::size_t& shown = out ? left_out : marked;
    if (++shown > static_cast<std::size_t>(listed_issues)) continue;
    (out ? issues_ : marked_)
        ->addItem(QStringLiteral("Row %1: %2").arg(issue.row + 1).arg(issue.reason));
  }
  for (auto [list, count] : {std::pair{issues_, left_out}, std::pair{marked_, marked}}) {
    if (count > static_cast<std::size_t>(listed_issues))
      list->addItem(QStringLiteral("… and %1 more").arg(count - listed_issues));
  }
  issues_title_->setVisible(left_out > 0);
  issues_->setVisible(left_out > 0);
  marked_title_->setVisible(marked > 0);
  marked_->setVisible(marked > 0);
}

void network_window::show_sources() {
  const std::vector<calc::network_source>& sources = net_->sources;
  QStringList names;
  bool alike = false;
  // A name from a file may be of any length: each is cut to a part of a line.
  const int name_width = widest_line() / 4;
  const QFontMetrics metrics = sources_->fontMetrics();
  for (const calc::network_source& s : sources) {
    if (names.size() == listed_sources) {
      names << QStringLiteral("… and %1 more").arg(sources.size() - listed_sources);
      break;
    }
    QString text =
        elide_to_fit((*net_->names)[static_cast<std::size_t>(s.name)], metrics, name_width);
    if (s.looks_like >= 0) {
      text += QStringLiteral(" (%1)").arg(
          elide_to_fit(calc::looks_like_text(*net_, s), metrics, 2 * name_width));
      alike = true;
    }
    names << text;
  }
  const QString basis = net_->limits.own_limit
                            ? QStringLiteral("the project's own limit, %1 % at every point")
                                  .arg(calc::fixed_text(*net_->limits.own_limit, 2))
                            : QStringLiteral("limits by IEC 60364-5-52 Annex G for a %1")
                                  .arg(calc::supply_text(net_->limits.supply).toLower());
  if (sources.empty()) {
    sources_->setText(QStringLiteral("Points held to %1.").arg(basis));
  } else {
    sources_->setText(QStringLiteral("%1: %2. Points held to %3.")
                          .arg(sources.size() == 1
                                   ? QStringLiteral("Source")
                                   : QStringLiteral("%1 sources").arg(sources.size()),
                               names.join(QStringLiteral(", ")), basis));
  }
  // More than one source, or a name like a point's, is worth a second look.
  sources_->setStyleSheet(
      sources.size() > 1 || alike
          ? QStringLiteral("color: %1; font-weight: bold;").arg(calc::total_colour_over)
          : QString());
}

QString network_window::chosen_point() const {
  return chosen_index() >= 0 ? chosen_name_ : QString();
}

bool network_window::choose_point(const QString& name) {
  if (!net_ || name.isEmpty()) return false;
  for (std::size_t i = 0; i < net_->points.size(); ++i) {
    if (net_->name_of(net_->points[i]) == name) return choose_index(static_cast<int>(i));
  }
  return false;
}

int network_window::kept_point() const {
  if (chosen_name_.isEmpty()) return -1;
  const bool same_names = chosen_names_ && chosen_names_->same_ids(*net_->names);
  for (std::size_t i = 0; i < net_->points.size(); ++i) {
    const calc::network_point& p = net_->points[i];
    if (same_names ? p.name == chosen_id_ : net_->name_of(p) == chosen_name_)
      return static_cast<int>(i);
  }
  return -1;
}

bool network_window::choose_index(int point) {
  const int position = model_->position_of(point);
  if (position < 0) return false;
  const QModelIndex index = model_->index(position, 0);
  points_->selectionModel()->select(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  points_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  points_->scrollTo(index);
  chosen_changed();
  return true;
}

int network_window::chosen_index() const {
  const QModelIndexList rows = points_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return model_->order()[static_cast<std::size_t>(rows.front().row())];
}

void network_window::chosen_changed() {
  const int point = chosen_index();
  if (point >= 0) {
    const calc::network_point& p = net_->points[static_cast<std::size_t>(point)];
    chosen_name_ = net_->name_of(p);
    chosen_names_ = net_->names;
    chosen_id_ = p.name;
  }
  profile_->set_profile(*net_, model_->order(), point);
}

std::optional<double> network_window::own_limit() const { return table_.limits().own_limit; }

void network_window::limit_edited(const QString& text) {
  calc::limit_settings limits = table_.limits();
  if (text.isEmpty()) {
    limits.own_limit.reset();
  } else {
    const auto value = calc::parse_number(text);
    // ".", "0", "120": the limit stays until a limit a project keeps stands there
    if (!value || !(*value > 0 && *value <= max_own_limit)) return;
    limits.own_limit = *value;
  }
  // The table's tooltips and the window's worst point follow it too; the
  // window shows it once the table's network of it is in.
  table_.set_limits(limits);
  if (on_own_limit) on_own_limit(limits.own_limit);
}

void network_window::show_worst() {
  if (!net_ || net_->worst < 0) {
    worst_->setText(net_ && !net_->issues.empty() ? QStringLiteral("No point can be followed.")
                                                  : QStringLiteral("No stages yet."));
    worst_->setStyleSheet(QString());
    return;
  }
  const calc::network_point& p = net_->points[static_cast<std::size_t>(net_->worst)];
  worst_->setText(
      elide_lines_to_fit(QStringLiteral("Worst point: ") +
                             calc::point_summary(*net_, p.row).mid(QStringLiteral("At ").size()),
                         worst_->fontMetrics(), widest_line()));
  worst_->setStyleSheet(p.above_limit ? QStringLiteral("color: %1;").arg(calc::total_colour_over)
                                      : QString());
}
