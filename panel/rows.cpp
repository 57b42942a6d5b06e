#include "panel/rows.h"

#include <QHBoxLayout>
#include <QList>
#include <algorithm>
#include <utility>

#include "panel/numeric_field.h"

namespace panel {

namespace {

QFrame* make_row_frame(QWidget* parent, const QString& label_text, QLabel** label) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("panel_row"));
  frame->setFrameShape(QFrame::NoFrame);
  frame->setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  *label = new QLabel(label_text, frame);
  (*label)->setObjectName(QStringLiteral("row_label"));
  (*label)->setFixedWidth(row_label_width);
  (*label)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(*label);
  return frame;
}

}  // namespace

bool is_free_text_label(const QString& label) {
  return label == QLatin1String("From:") || label == QLatin1String("To:") ||
         label == QLatin1String("Project Name:");
}

entry_row make_entry_row(QWidget* parent, const QString& label, const QString& placeholder,
                         const QString& default_text, const QValidator* rule) {
  entry_row row{};
  row.frame = make_row_frame(parent, label, &row.label);
  row.field = rule ? new numeric_field(rule, row.frame) : new QLineEdit(row.frame);
  // write_text lets a longer text in; once the user has edited it down to
  // the limit, the limit holds again.
  row.field->setMaxLength(typed_text_limit);
  QLineEdit* field = row.field;
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& now) {
    if (field->maxLength() > typed_text_limit && now.size() <= typed_text_limit)
      field->setMaxLength(typed_text_limit);
  });
  row.field->setPlaceholderText(placeholder);
  if (!default_text.isEmpty()) write_text(*row.field, default_text);
  static_cast<QHBoxLayout*>(row.frame->layout())->addWidget(row.field, 1);
  return row;
}

option_row make_option_row(QWidget* parent, const QString& label, const QStringList& entries,
                           text_value& value, choice_box::pick_handler on_pick) {
  option_row row{};
  row.frame = make_row_frame(parent, label, &row.label);
  row.box = new choice_box(value, entries, std::move(on_pick), row.frame);
  static_cast<QHBoxLayout*>(row.frame->layout())->addWidget(row.box, 1);
  return row;
}

void align_row_labels(QWidget& panel) {
  const QList<QLabel*> labels = panel.findChildren<QLabel*>(QStringLiteral("row_label"));
  int width = row_label_width;
  for (const QLabel* label : labels) {
    const QMargins m = label->contentsMargins();
    width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + m.left() +
                                m.right() + 2 * label->margin());
  }
  for (QLabel* label : labels)
    if (label->width() != width || label->minimumWidth() != width) label->setFixedWidth(width);
}

}  // namespace panel
