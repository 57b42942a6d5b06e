#include "app/stage_table_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "calc/stage.h"

namespace {
constexpr int cable_column = 8;
}

stage_table_view::stage_table_view(QWidget* parent) : QTableView(parent) {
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
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setMinimumSectionSize(20);
  horizontalHeader()->setFixedHeight(34);
  horizontalHeader()->viewport()->installEventFilter(this);
}

int stage_table_view::set_width(int column) { return column == cable_column ? 110 : 60; }

void stage_table_view::fit_columns() {
  if (!model()) return;
  const int columns = model()->columnCount();
  const int available = viewport()->width();
  if (columns <= 0 || available <= 0) return;
  // Every column wants its set width, and at least the room its heading
  // needs; what is left over is shared in proportion to the set widths, and a
  // view too narrow for all wishes scales them down alike.
  const QFontMetrics metrics = horizontalHeader()->fontMetrics();
  std::vector<int> wish(static_cast<std::size_t>(columns));
  long long wished = 0, set_total = 0;
  for (int c = 0; c < columns; ++c) {
    const QString heading = model()->headerData(c, Qt::Horizontal).toString();
    wish[static_cast<std::size_t>(c)] =
        std::max(set_width(c), metrics.horizontalAdvance(heading) + 14);
    wished += wish[static_cast<std::size_t>(c)];
    set_total += set_width(c);
  }
  const long long extra = std::max(0LL, available - wished);
  // Hand out the width column by column so rounding never leaves a gap.
  long long used = 0, wished_so_far = 0, set_so_far = 0;
  for (int c = 0; c < columns; ++c) {
    wished_so_far += wish[static_cast<std::size_t>(c)];
    set_so_far += set_width(c);
    const long long edge = extra > 0 ? wished_so_far + extra * set_so_far / set_total
                                     : available * wished_so_far / wished;
    horizontalHeader()->resizeSection(c, static_cast<int>(edge - used));
    used = edge;
  }
}

void stage_table_view::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && on_press_) on_press_(event->position().toPoint().y());
  QTableView::mousePressEvent(event);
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
