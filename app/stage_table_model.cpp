#include "app/stage_table_model.h"

#include <QApplication>
#include <QColor>
#include <QStringList>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <utility>

#include "app/cell_widths.h"
#include "app/elide.h"
#include "calc/drop_sense.h"
#include "calc/stage.h"
#include "calc/stage_columns.h"
#include "calc/totals.h"

namespace {

const calc::stage_column& column_at(int column) {
  return calc::stage_columns()[static_cast<std::size_t>(column)];
}

QVariant alignment_of(const calc::stage_column& column) {
  Qt::Alignment align = Qt::AlignCenter;
  if (column.alignment == calc::column_alignment::left) align = Qt::AlignLeft | Qt::AlignVCenter;
  if (column.alignment == calc::column_alignment::right) align = Qt::AlignRight | Qt::AlignVCenter;
  return QVariant::fromValue(align);
}

// A row over its rating on a light red; one without a rating on a light amber.
QVariant background_of(calc::rating_verdict verdict) {
  if (verdict == calc::rating_verdict::over) return QColor(0xf8, 0xd0, 0xcc);
  if (verdict == calc::rating_verdict::no_rating) return QColor(0xfb, 0xe8, 0xc0);
  return {};
}

QString rating_line(const result<calc::cable_rating, calc::no_rating>& rating) {
  return rating ? calc::rating_text(*rating) : calc::no_rating_text(rating.error());
}

// True when `net` leaves the row out (its number is marked); false for no network.
bool left_out(const calc::network* net, int row) {
  const auto at = static_cast<std::size_t>(row);
  if (!net || net->not_followed == 0 || at >= net->issue_of_row.size()) return false;
  const int issue = net->issue_of_row[at];
  return issue >= 0 && calc::leaves_row_out(net->issues[static_cast<std::size_t>(issue)].problem);
}

// The first and last of `rows` rows whose mark differs between the two
// networks; first > last when none does.
std::pair<int, int> marks_changed(const calc::network* before, const calc::network* after,
                                  int rows) {
  int first = rows, last = -1;
  const auto marks = [](const calc::network* net) { return net ? net->not_followed : 0; };
  if (marks(before) == 0 && marks(after) == 0) return {first, last};
  for (int row = 0; row < rows; ++row) {
    if (left_out(before, row) == left_out(after, row)) continue;
    first = std::min(first, row);
    last = row;
  }
  return {first, last};
}

}  // namespace

stage_table_model::stage_table_model(calc::stage_list& list, const calc::rating_tables& tables,
                                     QObject* parent)
    : stage_table_model(list, nullptr, &tables, parent) {}

stage_table_model::stage_table_model(calc::stage_list& list, QObject* parent)
    : stage_table_model(list, std::make_unique<const calc::rating_tables>(), nullptr, parent) {}

stage_table_model::stage_table_model(calc::stage_list& list,
                                     std::unique_ptr<const calc::rating_tables> own,
                                     const calc::rating_tables* given, QObject* parent)
    : QAbstractTableModel(parent),
      list_(list),
      tracker_(list),
      own_tables_(std::move(own)),
      tables_(given ? *given : *own_tables_),
      ratings_(list, tables_),
      totals_(list),
      worker_([this](std::shared_ptr<const calc::network> evaluated, unsigned long long revision) {
        // Queued to this model: dropped by Qt if the model is gone first.
        QMetaObject::invokeMethod(
            this,
            [this, evaluated = std::move(evaluated), revision]() mutable {
              show_network(std::move(evaluated), revision);
            },
            Qt::QueuedConnection);
      }) {
  list_.set_observer(this);
  evaluate_timer_.setSingleShot(true);
  evaluate_timer_.setInterval(0);
  connect(&evaluate_timer_, &QTimer::timeout, this, [this] { evaluate_later(); });
  network_changed();
}

void stage_table_model::set_default_conditions(const calc::installation_conditions& conditions) {
  if (conditions == ratings_.defaults()) return;
  ratings_.set_defaults(conditions);
  if (list_.empty()) return;
  // The verdicts show as the mark, the colour and the tooltip, never in a cell's text.
  emit dataChanged(index(0, 0), index(list_.size() - 1, columnCount() - 1),
                   {Qt::DecorationRole, Qt::BackgroundRole, Qt::ToolTipRole});
}

stage_table_model::~stage_table_model() { list_.set_observer(nullptr); }

int stage_table_model::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : list_.size();
}

int stage_table_model::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(calc::stage_columns().size());
}

QString stage_table_model::row_tooltip(int row) const {
  const QString reached = calc::point_summary(*tracker_.current(), row);
  const QString impossible = calc::impossible_drop_note(list_.at(row).stage);
  QStringList lines;
  for (const QString& line : {reached, rating_line(ratings_.rating(row)), impossible})
    if (!line.isEmpty()) lines << line;
  const QString tip = lines.join(u'\n');
  return elide_lines_to_fit(tip, QFontMetrics(QToolTip::font()), widest_line());
}

const QIcon& stage_table_model::warning_icon() const {
  // Taken from the style when a row first needs it, not with the model: on
  // a desktop the style looks it up in the icon theme, on disk.
  if (!warning_icon_) {
    warning_icon_.emplace();
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      *warning_icon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  }
  return *warning_icon_;
}

QVariant stage_table_model::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  switch (role) {
    case Qt::ToolTipRole:
      return row_tooltip(index.row());
    case Qt::DecorationRole:
      if (index.column() != 0 || ratings_.verdict(index.row()) == calc::rating_verdict::within)
        return {};
      return warning_icon();
    case Qt::BackgroundRole:
      return background_of(ratings_.verdict(index.row()));
    case Qt::DisplayRole:
      // A row loaded from a file may be too short to hold the cell: empty.
      return shown_text(list_.at(index.row()).stage, index.column());
    case Qt::TextAlignmentRole:
      return alignment_of(column_at(index.column()));
    default:
      return {};
  }
}

QVariant stage_table_model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (section < 0 || section >= list_.size()) return {};
    // The network last shown: until the new one is in, a row may show the
    // mark of the row that stood there.
    const calc::network* net = shown_.get();
    const bool marked = left_out(net, section);
    switch (role) {
      case Qt::DisplayRole:
        return marked ? QStringLiteral("%1 %2").arg(not_followed_mark).arg(section + 1)
                      : QString::number(section + 1);
      case Qt::ToolTipRole:
        return marked ? calc::point_summary(*net, section) : QVariant();
      case Qt::ForegroundRole:
        return marked ? QVariant(QColor(calc::total_colour_over)) : QVariant();
      default:
        return {};
    }
  }
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return column_at(section).heading;
  if (role == Qt::TextAlignmentRole) return alignment_of(column_at(section));
  return {};
}

Qt::ItemFlags stage_table_model::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void stage_table_model::set_limits(const calc::limit_settings& limits) {
  tracker_.set_limits(limits);
  network_changed();
  if (list_.empty()) return;
  emit dataChanged(index(0, 0), index(list_.size() - 1, columnCount() - 1), {Qt::ToolTipRole});
}

void stage_table_model::expect_table(const calc::table_identity& table, calc::network_rows rows,
                                     std::shared_ptr<const calc::network> evaluated,
                                     const calc::limit_settings& limits,
                                     std::vector<calc::rating_verdict> verdicts,
                                     const calc::installation_conditions& defaults,
                                     std::vector<calc::stage_drops> drops) {
  tracker_.expect(table, std::move(rows), std::move(evaluated), limits);
  ratings_.expect(table, std::move(verdicts), defaults);
  totals_.expect(table, std::move(drops));
}

void stage_table_model::network_changed() { evaluate_timer_.start(); }

void stage_table_model::evaluate_later() {
  // A tooltip may have asked for the network in between: it is in already.
  // The network of no rows is no work: it is formed here, so that an empty
  // table, as at start-up, starts no thread.
  if (tracker_.is_current() || list_.empty()) {
    show_network(tracker_.current(), tracker_.revision());
    return;
  }
  worker_.evaluate(tracker_.snapshot(), tracker_.limits(), tracker_.revision());
}

void stage_table_model::show_network(std::shared_ptr<const calc::network> evaluated,
                                     unsigned long long revision) {
  // A network of rows that have changed since is dropped: a newer one follows.
  // What is dropped is freed off the UI thread.
  if (revision != tracker_.revision()) {
    released_.release(std::move(evaluated));
    return;
  }
  // Only a network that is let go is handed over: none, or the one now shown,
  // frees nothing.
  std::shared_ptr<const calc::network> held_before = tracker_.adopt(evaluated, revision);
  if (held_before && held_before != evaluated) released_.release(std::move(held_before));
  std::shared_ptr<const calc::network> before = std::exchange(shown_, std::move(evaluated));
  shown_revision_ = revision;
  // Each number shows the mark of the network shown at its position: only
  // numbers whose mark comes or goes are told (telling every number is a
  // pass over all of them, and measures them all again).
  const auto [first, last] = marks_changed(before.get(), shown_.get(), list_.size());
  if (before && before != shown_) released_.release(std::move(before));
  if (first <= last) emit headerDataChanged(Qt::Vertical, first, last);
  // A listener may add another, or its owner may go, while they are told.
  std::erase_if(network_listeners_, [](const network_listener& l) { return !l.owner; });
  const std::vector<network_listener> listeners = network_listeners_;
  for (const network_listener& l : listeners)
    if (l.owner) l.call();
}

void stage_table_model::on_network_shown(const QObject* owner, std::function<void()> listener) {
  network_listeners_.push_back({owner, std::move(listener)});
}

// The network hears of each change before the views do, so what they ask
// for afterwards is in step.
void stage_table_model::before_insert(int first, int last) {
  tracker_.before_insert(first, last);
  ratings_.before_insert(first, last);
  totals_.before_insert(first, last);
  beginInsertRows(QModelIndex(), first, last);
}
void stage_table_model::after_insert() {
  tracker_.after_insert();
  ratings_.after_insert();
  totals_.after_insert();
  endInsertRows();
  network_changed();
}
void stage_table_model::before_remove(int first, int last) {
  tracker_.before_remove(first, last);
  ratings_.before_remove(first, last);
  totals_.before_remove(first, last);
  beginRemoveRows(QModelIndex(), first, last);
}
void stage_table_model::after_remove() {
  tracker_.after_remove();
  ratings_.after_remove();
  totals_.after_remove();
  endRemoveRows();
  network_changed();
}
void stage_table_model::before_reset() {
  tracker_.before_reset();
  ratings_.before_reset();
  totals_.before_reset();
  beginResetModel();
}
void stage_table_model::after_reset() {
  tracker_.after_reset();
  // The tables the tracker no longer keeps may hold many thousand rows.
  for (std::shared_ptr<const void>& dropped : tracker_.take_dropped())
    released_.release(std::move(dropped));
  ratings_.after_reset();
  totals_.after_reset();
  endResetModel();
  network_changed();
}
void stage_table_model::cells_changed(int row) {
  tracker_.cells_changed(row);
  ratings_.cells_changed(row);
  totals_.cells_changed(row);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  network_changed();
}
