#pragma once
// One labelled row of the input panel: a transparent frame with a label of
// width 100 at the left and a text field or drop-down stretched to the right.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QValidator>

#include "panel/choice_box.h"
#include "panel/text_value.h"

namespace panel {

inline constexpr int row_label_width = 100;

// The most characters a user may type or paste into a text row (a paste of
// megabytes would block the window); a text the program writes, from a
// project file or a copied row, is taken whole.
inline constexpr int typed_text_limit = 1000;

// The rows whose field takes any text; every other text row is numeric.
bool is_free_text_label(const QString& label);

struct entry_row {
  QFrame* frame;
  QLabel* label;
  QLineEdit* field;
};
// A text row; with a `rule` its field is a numeric field held to it,
// without one it takes any text, up to typed_text_limit characters typed.
// A non-empty default text is written through the rule.
entry_row make_entry_row(QWidget* parent, const QString& label, const QString& placeholder,
                         const QString& default_text, const QValidator* rule);

struct option_row {
  QFrame* frame;
  QLabel* label;
  choice_box* box;
};
// A choice row with its drop-down bound to `value`.
option_row make_option_row(QWidget* parent, const QString& label, const QStringList& entries,
                           text_value& value, choice_box::pick_handler on_pick);

// Gives every row label under `panel` one width, row_label_width or the
// width of the widest label's text if that is more, so that no label is cut
// and the fields of all the rows still start level.
void align_row_labels(QWidget& panel);

}  // namespace panel
