#include "app/name_label.h"

#include <QResizeEvent>
#include <algorithm>

#include "app/elide.h"

void name_label::show_name(const QString& before, const QString& name, const QString& after) {
  if (before == before_ && name == name_ && after == after_ && !text().isEmpty()) return;
  before_ = before;
  name_ = name;
  after_ = after;
  fit();
  updateGeometry();
}

QSize name_label::sizeHint() const {
  // The width of the whole text, measured no further than a screen's width:
  // a name of any length asks for no more than that.
  const QMargins m = contentsMargins();
  const int limit = widest_line();
  const int whole = std::min(limit, bounded_advance(whole_text(), fontMetrics(), limit));
  return {whole + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

QSize name_label::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

void name_label::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) fit();
}

void name_label::fit() {
  const QFontMetrics metrics = fontMetrics();
  const int room = contentsRect().width();
  const int fixed = metrics.horizontalAdvance(before_ + after_);
  QString shown;
  if (fixed <= room) {
    shown = before_ + elide_to_fit(name_, metrics, room - fixed, Qt::ElideMiddle) + after_;
    // The parts measured apart may round apart from the whole.
    if (metrics.horizontalAdvance(shown) > room)
      shown = before_ + elide_to_fit(name_, metrics, room - fixed - 2, Qt::ElideMiddle) + after_;
  } else {
    shown = elide_to_fit(whole_text(), metrics, room);
  }
  if (shown != text()) setText(shown);
}
