#pragma once
// A label whose text wraps onto further lines at the width it is given.
// While a window is laid out its layouts ask such a label's height at the
// same few widths many times over, and each answer lays the whole text out
// again. The label measures each width once and keeps the height, for as
// long as what the height depends on (the text, the font, the margins and
// the frame, the alignment and the wrapping) is what it was measured with.

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <vector>

namespace panel {

class wrapping_label : public QLabel {
 public:
  explicit wrapping_label(const QString& text = {}, QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  // All that a height at a given width is measured from, besides the width.
  struct measure {
    QString text;
    QFont font;
    QMargins contents_margins;
    int margin = 0;
    int indent = 0;
    int frame_width = 0;
    int minimum_height = 0;
    Qt::Alignment alignment;
    Qt::TextFormat format = Qt::AutoText;
    bool word_wrap = false;
    bool operator==(const measure&) const = default;
  };
  measure current_measure() const;

  struct kept_height {
    int width;
    int height;
  };
  // The widths a layout pass asks are few; past this many the oldest goes.
  static constexpr std::size_t kept_heights_limit = 16;

  mutable measure measured_;
  mutable std::vector<kept_height> heights_;
};

}  // namespace panel
