#pragma once
// A drop-down bound to a text value. It always shows the value's text, also
// a text that is not among its entries. A user's pick (also of the entry
// already shown) writes the value and then calls the pick handler; a write
// by the program only changes what is shown.

#include <QComboBox>
#include <QPainter>
#include <QStringList>
#include <functional>

#include "panel/text_value.h"

namespace panel {

class choice_box : public QComboBox {
 public:
  using pick_handler = std::function<void(const QString&)>;

  choice_box(text_value& value, const QStringList& entries, pick_handler on_pick,
             QWidget* parent = nullptr);

  // The text on display: always the bound value's text.
  QString shown_text() const { return value_.get(); }
  // Replaces the entries; the value and what is shown stay.
  void set_entries(const QStringList& entries);
  QStringList entries() const;
  // What a user's pick of `text` does: write the value, then call the handler.
  void pick(const QString& text);
  // For entries longer than the panel's fields are wide (the installation
  // methods' descriptions): the box takes no width from its entries, so it
  // keeps the width of the fields beside it, while its open list is as wide
  // as its widest entry and shows every entry whole.
  void fit_long_entries();
  // The box's style sheet, and the rules of its open list: the box holds
  // both once its list is made (they apply to the list as a part of the
  // box), only the first until then.
  void set_sheets(const QString& box_rules, const QString& list_rules);
  void showPopup() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The wheel scrolls the side panel instead of changing the choice.
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void follow_value(const QString& text);

  text_value& value_;
  pick_handler on_pick_;
  bool list_prepared_ = false;
  QString box_rules_, list_rules_;
  bool list_fits_entries_ = false;
  mutable bool hints_measured_ = false;
};

// The small downward chevron drawn in a drop-down's arrow area.
void draw_chevron(QPainter& painter, const QRect& area, const QColor& colour);

}  // namespace panel
