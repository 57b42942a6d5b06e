#include "panel/numeric_field.h"

#include "calc/number.h"

namespace panel {

QValidator::State numeric_rule::validate(QString& input, int&) const {
  return calc::validate_numbers(input) ? Acceptable : Invalid;
}

void write_text(QLineEdit& field, const QString& text) {
  field.clear();
  // insert() runs the validator, unlike setText().
  field.insert(text);
}

}  // namespace panel
