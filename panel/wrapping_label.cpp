#include "panel/wrapping_label.h"

#include <QEvent>
#include <algorithm>

namespace panel {

wrapping_label::wrapping_label(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setWordWrap(true);
}

wrapping_label::measure wrapping_label::current_measure() const {
  return {text(),       font(),          contentsMargins(), margin(),     indent(),
          frameWidth(), minimumHeight(), alignment(),       textFormat(), wordWrap()};
}

int wrapping_label::heightForWidth(int width) const {
  if (measure now = current_measure(); now != measured_) {
    measured_ = std::move(now);
    heights_.clear();
  }
  const auto kept = std::find_if(heights_.begin(), heights_.end(),
                                 [width](const kept_height& h) { return h.width == width; });
  if (kept != heights_.end()) return kept->height;
  const int height = QLabel::heightForWidth(width);
  if (heights_.size() == kept_heights_limit) heights_.erase(heights_.begin());
  heights_.push_back({width, height});
  return height;
}

bool wrapping_label::event(QEvent* event) {
  // A new style may draw the text otherwise (its shortcut underlines).
  if (event->type() == QEvent::StyleChange) heights_.clear();
  return QLabel::event(event);
}

}  // namespace panel
