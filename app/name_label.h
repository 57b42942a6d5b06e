#pragma once
// A one-line label that shows a name between a fixed text before and after
// it ("Worst point: " name " 2.82 %"): when the whole does not fit the
// label's width, only the name gives way, elided in the middle, so that the
// figures after it always show. The label's text is what it shows.

#include <QLabel>
#include <QString>

class name_label : public QLabel {
 public:
  using QLabel::QLabel;

  // Shows before + name + after, the name fitted to the width there is.
  void show_name(const QString& before, const QString& name, const QString& after);
  // The whole text, as show_name was given it.
  QString whole_text() const { return before_ + name_ + after_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString before_, name_, after_;
};
