#pragma once
// The numeric-field rule as a validator, and the program's way of writing a
// field: empty it, then insert, so the rule sees what the program writes.

#include <QLineEdit>
#include <QValidator>

namespace panel {

// Accepts a proposed text exactly when calc::validate_numbers does; there is
// no intermediate state, so a refused edit simply does not happen.
class numeric_rule : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// Empties the field and inserts `text`; a field with a validator that refuses
// the text is left empty.
void write_text(QLineEdit& field, const QString& text);

}  // namespace panel
