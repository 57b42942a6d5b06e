#pragma once
// The stage table's view: rows selected whole (several at once), headings
// and row numbers, no scroll bars; the columns share the view's width in proportion to
// their set widths. A press handler sees every left-button press on the rows
// or the headings before the view itself handles it; only the left button
// selects.

#include <QTableView>
#include <functional>
#include <vector>

#include "app/cell_widths.h"

class stage_table_view : public QTableView {
 public:
  // Called with the press position's y in viewport coordinates; a press on
  // the headings passes -1, which lies above every row.
  using press_handler = std::function<void(int y)>;

  explicit stage_table_view(QWidget* parent = nullptr);

  void set_press_handler(press_handler handler) { on_press_ = std::move(handler); }
  // The set width of a column, as the column registry gives it.
  static int set_width(int column);
  // Spreads the viewport's width over the columns: each asks for its set
  // width or more if its heading or cells need it; the rest is shared in
  // proportion to the set widths, and a narrow view scales all alike.
  void fit_columns();
  void setModel(QAbstractItemModel* model) override;
  // An empty text_widths in the font and up to the width the view measures
  // its cells in now: for texts measured elsewhere (on a load's worker).
  text_widths widths_to_measure() const;
  // Keeps widths measured elsewhere, when in the font and up to the width
  // the view measures in; the next measure of those texts looks them up.
  void know_widths(const text_widths& measured);

 protected:
  void changeEvent(QEvent* event) override;
  // Escape, Delete and Copy are left to the window, which acts on the
  // selected rows; the view's own Copy would take only the current cell.
  void keyPressEvent(QKeyEvent* event) override;
  // Presses of other buttons than the left one are ignored.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Widens the wanted column widths to fit the cells of these rows.
  void measure_rows(int first, int last);
  // Measures the wanted widths afresh from a sample of the rows, then fits.
  void remeasure();

  press_handler on_press_;
  std::vector<int> cell_wants_;  // per column: widest measured cell, with padding
  text_widths widths_;           // of the texts measured, in the font they were measured in
};
