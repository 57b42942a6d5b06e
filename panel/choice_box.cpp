#include "panel/choice_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <utility>

namespace panel {

choice_box::choice_box(text_value& value, const QStringList& entries, pick_handler on_pick,
                       QWidget* parent)
    : QComboBox(parent), value_(value), on_pick_(std::move(on_pick)) {
  addItems(entries);
  follow_value(value_.get());
  // `activated` fires for every pick by the user, also of the current entry,
  // and never for the program's own index changes.
  connect(this, &QComboBox::activated, this, [this](int index) { pick(itemText(index)); });
  value_.on_write([this](const QString& text) { follow_value(text); });
}

void choice_box::set_entries(const QStringList& entries) {
  clear();
  addItems(entries);
  follow_value(value_.get());
}

QStringList choice_box::entries() const {
  QStringList list;
  for (int i = 0; i < count(); ++i) list << itemText(i);
  return list;
}

void choice_box::pick(const QString& text) {
  value_.set(text);
  if (on_pick_) on_pick_(text);
}

void choice_box::follow_value(const QString& text) {
  // The index only marks the entry in the popup list; the text on display is
  // drawn from the value itself.
  const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (currentIndex() != index) setCurrentIndex(index);
  update();
}

void choice_box::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = value_.get();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  draw_chevron(
      painter,
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this),
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

void draw_chevron(QPainter& painter, const QRect& area, const QColor& colour) {
  if (area.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  const QPointF c = QRectF(area).center();
  const qreal w = 4.0, h = 2.5;
  const QPointF points[] = {
      {c.x() - w, c.y() - h + 0.5}, {c.x(), c.y() + h + 0.5}, {c.x() + w, c.y() - h + 0.5}};
  painter.drawPolyline(points, 3);
  painter.restore();
}

void choice_box::fit_long_entries() {
  // The least width: eight characters. The hint of a box laid out beside
  // its label grows it to the row's width. (A size adjust policy would do
  // the same, but it makes the open list at once.)
  setMinimumContentsLength(8);
  list_fits_entries_ = true;
}

void choice_box::set_sheets(const QString& box_rules, const QString& list_rules) {
  box_rules_ = box_rules;
  list_rules_ = list_rules;
  const QString sheet = list_prepared_ ? box_rules_ + list_rules_ : box_rules_;
  if (styleSheet() != sheet) setStyleSheet(sheet);
}

void choice_box::showPopup() {
  // The list's own delegate and rules are set on its first opening, not
  // with the box.
  if (!list_prepared_) {
    // The plain item delegate paints the popup's current entry in the
    // selection colour; the menu-like default marks it only faintly, so the
    // entry that Return or a click would pick is hard to see.
    setItemDelegate(new QStyledItemDelegate(this));
    list_prepared_ = true;
    if (!list_rules_.isEmpty()) setStyleSheet(box_rules_ + list_rules_);
  }
  if (list_fits_entries_) {
    // Measured at each opening: the entries may have changed since.
    view()->setTextElideMode(Qt::ElideNone);
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
  }
  QComboBox::showPopup();
}

QSize choice_box::sizeHint() const {
  hints_measured_ = true;
  return QComboBox::sizeHint();
}

QSize choice_box::minimumSizeHint() const {
  hints_measured_ = true;
  return QComboBox::minimumSizeHint();
}

void choice_box::changeEvent(QEvent* event) {
  // On a new style the base box makes its open list, only to look at the
  // list's delegate, and forgets the size hints it measured. Before the
  // list is first opened (which sets its delegate) and before any hint is
  // measured neither is needed: the panel's boxes get their style sheets
  // when the window is built, and most lists are never opened.
  if (event->type() == QEvent::StyleChange && !list_prepared_ && !hints_measured_) {
    // The base box's handling is what is passed over here.
    QWidget::changeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
    return;
  }
  QComboBox::changeEvent(event);
}

void choice_box::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace panel
