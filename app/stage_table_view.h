#pragma once
// The stage table's view: rows selected whole (several at once), headings
// only, no scroll bars; the columns share the view's width in proportion to
// their set widths. A press handler sees every left-button press on the rows
// or the headings before the view itself handles it.

#include <QTableView>
#include <functional>

class stage_table_view : public QTableView {
 public:
  // Called with the press position's y in viewport coordinates; a press on
  // the headings passes -1, which lies above every row.
  using press_handler = std::function<void(int y)>;

  explicit stage_table_view(QWidget* parent = nullptr);

  void set_press_handler(press_handler handler) { on_press_ = std::move(handler); }
  // Set widths of the 13 columns: 110 for the cable column, 60 for the others.
  static int set_width(int column);
  // Spreads the viewport's width over the columns: each asks for its set
  // width or more if its heading or cells need it; the rest is shared in
  // proportion to the set widths, and a narrow view scales all alike.
  void fit_columns();
  void setModel(QAbstractItemModel* model) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  press_handler on_press_;
};
