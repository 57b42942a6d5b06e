#include "project/row_values.h"

#include "calc/number.h"

namespace project {

cell_value row_value(const QString& cell) {
  cell_value v;
  QString digits;
  if (calc::parse_whole_number(cell, &digits)) {
    v.integer = true;
    v.text = std::move(digits);
  } else {
    v.text = cell;
  }
  return v;
}

std::vector<cell_value> row_values(const QStringList& cells) {
  std::vector<cell_value> out;
  out.reserve(static_cast<std::size_t>(cells.size()));
  for (const QString& c : cells) out.push_back(row_value(c));
  return out;
}

}  // namespace project
