#include "app/stage_table_view.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/elide.h"
#include "calc/stage_columns.h"

namespace {

// The heading broken at the blank nearest its middle; unchanged without one.
QString two_lines(const QString& heading) {
  int best = -1;
  for (int i = 0; i < heading.size(); ++i) {
    if (heading.at(i) != QLatin1Char(' ')) continue;
    if (best < 0 || std::abs(i - heading.size() / 2) < std::abs(best - heading.size() / 2))
      best = i;
  }
  if (best < 0) return heading;
  QString text = heading;
  text[best] = QLatin1Char('\n');
  return text;
}

int widest_line(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// A header that measures each text once per font and style. Qt measures
// the sections again each time its size hint is dropped: for the row
// numbers, the first and the last hundred of them each time a row comes or
// goes; for the headings, every time a column is resized. A section's size
// follows from its text, the font, the style and whether the header is
// enabled, as long as its model gives no size, font or icon of its own.
class measured_header : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  QSize sectionSizeFromContents(int logical_index) const override {
    const QString text =
        model() ? model()->headerData(logical_index, orientation()).toString() : QString();
    if (const auto known = sizes_.constFind(text); known != sizes_.cend()) return *known;
    if (sizes_.size() >= kept_sizes) sizes_.clear();
    const QSize size = QHeaderView::sectionSizeFromContents(logical_index);
    sizes_.insert(text, size);
    return size;
  }
  void changeEvent(QEvent* event) override {
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::EnabledChange:
      case QEvent::LayoutDirectionChange:
        sizes_.clear();
        break;
      default:
        break;
    }
    QHeaderView::changeEvent(event);
  }

 private:
  static constexpr qsizetype kept_sizes = 4096;
  mutable QHash<QString, QSize> sizes_;
};

// Headings that do not fit their column on one line are drawn on two.
class wrapping_header : public measured_header {
 public:
  using measured_header::measured_header;

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override {
    measured_header::initStyleOptionForIndex(option, logical_index);
    if (fontMetrics().horizontalAdvance(option->text) + 12 > sectionSize(logical_index))
      option->text = two_lines(option->text);
  }
};

// Draws a cell as the table needs it and no more: row fill, then the text
// centred and elided. The general delegate asks the model and the style far
// more per cell, which a long table pays for on every repaint. A repaint
// draws mostly the cells it drew before: their elided texts are kept, by
// text and width, for the font they were measured in.
class stage_cell_delegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
      painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else if (option.features.testFlag(QStyleOptionViewItem::Alternate))
      painter->fillRect(option.rect, option.palette.brush(QPalette::AlternateBase));
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignCenter, elided(text, option, area.width()));
  }

 private:
  QString elided(const QString& text, const QStyleOptionViewItem& option, int width) const {
    const int dpi = option.fontMetrics.fontDpi() > 0 ? qRound(option.fontMetrics.fontDpi()) : 0;
    if (option.font != font_ || dpi != dpi_ || elided_.size() >= kept_texts) {
      elided_.clear();
      font_ = option.font;
      dpi_ = dpi;
    }
    const cell_key key{text, width};
    if (const auto known = elided_.constFind(key); known != elided_.cend()) return *known;
    // A text too long to keep is elided each time: what shows of it is short.
    QString shown = elide_to_fit(text, option.fontMetrics, width);
    if (text.size() <= longest_kept) elided_.insert(key, shown);
    return shown;
  }

  struct cell_key {
    QString text;
    int width;
    friend bool operator==(const cell_key&, const cell_key&) = default;
    friend size_t qHash(const cell_key& key, size_t seed = 0) {
      return qHashMulti(seed, key.text, key.width);
    }
  };
  static constexpr qsizetype kept_texts = 4096;
  static constexpr qsizetype longest_kept = 256;
  mutable QFont font_;  // what the kept texts were measured in
  mutable int dpi_ = 0;
  mutable QHash<cell_key, QString> elided_;
};

}  // namespace

stage_table_view::stage_table_view(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new wrapping_header(Qt::Horizontal, this));
  // As the view's own: a click on a number selects the row.
  auto* numbers = new measured_header(Qt::Vertical, this);
  numbers->setSectionsClickable(true);
  numbers->setHighlightSections(true);
  setVerticalHeader(numbers);
  setItemDelegate(new stage_cell_delegate(this));
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setShowGrid(false);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // The rows' numbers, which tooltips and the network's reasons name.
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setMinimumSectionSize(20);
  horizontalHeader()->setFixedHeight(40);
  horizontalHeader()->viewport()->installEventFilter(this);
}

int stage_table_view::set_width(int column) {
  return calc::stage_columns()[static_cast<std::size_t>(column)].screen_width;
}

void stage_table_view::fit_columns() {
  if (!model()) return;
  const int columns = model()->columnCount();
  const int available = viewport()->width();
  if (columns <= 0 || available <= 0) return;
  // Every column wants its set width, and at least the room its heading
  // needs; what is left over is shared in proportion to the set widths, and a
  // view too narrow for all wishes scales them down alike.
  const QFontMetrics heading_metrics = horizontalHeader()->fontMetrics();
  // Each column needs its set width and its heading; it wants its widest
  // sampled cell too. Needs are met first, then wants, then the rest of the
  // width is shared in proportion to the set widths.
  std::vector<long long> need(static_cast<std::size_t>(columns)), want(need.size());
  long long need_total = 0, want_total = 0, set_total = 0;
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    const QString heading = model()->headerData(c, Qt::Horizontal).toString();
    need[i] = std::max(set_width(c), widest_line(heading_metrics, two_lines(heading)) + 12);
    want[i] = std::max<long long>(need[i], i < cell_wants_.size() ? cell_wants_[i] : 0);
    need_total += need[i];
    want_total += want[i];
    set_total += set_width(c);
  }
  std::vector<long long> edge(need.size());
  long long so_far = 0;
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    long long width;
    if (available >= want_total)
      width = want[i];
    else if (available >= need_total)
      width = need[i] + (want[i] - need[i]) * (available - need_total) /
                            std::max(1LL, want_total - need_total);
    else
      width = need[i] * available / need_total;
    so_far += width;
    edge[i] = so_far;
  }
  // Hand out what is left so rounding never leaves a gap at the right edge.
  const long long spare = available - so_far;
  long long used = 0, set_so_far = 0;
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    set_so_far += set_width(c);
    const long long right = c == columns - 1 ? available : edge[i] + spare * set_so_far / set_total;
    horizontalHeader()->resizeSection(c, static_cast<int>(right - used));
    used = right;
  }
}

void stage_table_view::setModel(QAbstractItemModel* new_model) {
  if (model()) disconnect(model(), nullptr, this, nullptr);
  QTableView::setModel(new_model);
  if (!new_model) return;
  // New and changed rows can only widen a column; removals and resets
  // measure afresh.
  connect(new_model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            measure_rows(first, last);
            fit_columns();
          });
  // A change of what is not shown as text (a tooltip, a colour) leaves the
  // widths: a whole table's tooltips are not measured for nothing.
  connect(new_model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top_left, const QModelIndex& bottom_right,
                 const QList<int>& roles) {
            if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole)) return;
            measure_rows(top_left.row(), bottom_right.row());
            fit_columns();
          });
  connect(new_model, &QAbstractItemModel::rowsRemoved, this, [this] { remeasure(); });
  connect(new_model, &QAbstractItemModel::modelReset, this, [this] { remeasure(); });
  remeasure();
}

text_widths stage_table_view::widths_to_measure() const {
  // No column is wider than a screen: a longer text is not measured.
  return {font(), widest_line()};
}

void stage_table_view::know_widths(const text_widths& measured) {
  const text_widths now = widths_to_measure();
  if (!measured.measures(now.font(), now.limit())) return;
  if (!widths_.measures(now.font(), now.limit())) widths_ = now;
  widths_.add(measured);
}

void stage_table_view::measure_rows(int first, int last) {
  if (!model()) return;
  const int columns = model()->columnCount();
  cell_wants_.resize(static_cast<std::size_t>(columns), 0);
  // Widths kept in another font (the appearance changed) are measured again.
  if (const text_widths now = widths_to_measure(); !widths_.measures(now.font(), now.limit()))
    widths_ = now;
  for (int r = std::max(0, first); r <= last && r < model()->rowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      const QString text = model()->data(model()->index(r, c)).toString();
      int& want = cell_wants_[static_cast<std::size_t>(c)];
      want = std::max(want, widths_.width(text) + 14);
    }
  }
}

void stage_table_view::remeasure() {
  cell_wants_.clear();
  if (!model()) return;
  for (const auto& [first, last] : sampled_rows(model()->rowCount())) measure_rows(first, last);
  fit_columns();
}

void stage_table_view::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // A new appearance can bring another font.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) remeasure();
}

void stage_table_view::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete ||
      event->matches(QKeySequence::Copy)) {
    event->ignore();
    return;
  }
  QTableView::keyPressEvent(event);
}

void stage_table_view::mousePressEvent(QMouseEvent* event) {
  // Only the left button selects: a right or middle press would otherwise
  // select the row under it and copy it over what the user typed.
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  if (on_press_) on_press_(event->position().toPoint().y());
  QTableView::mousePressEvent(event);
}

void stage_table_view::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

void stage_table_view::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fit_columns();
}

bool stage_table_view::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton && on_press_) on_press_(-1);
  }
  return QTableView::eventFilter(watched, event);
}
