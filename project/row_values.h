#pragma once
// A row's cells as the project file saves them and the report prints them:
// a cell whose text is a whole decimal number becomes an integer, every other
// cell stays text.

#include <QString>
#include <QStringList>
#include <vector>

namespace project {

struct cell_value {
  bool integer = false;  // true: `text` holds the canonical decimal digits
  QString text;          // the integer's digits ("-12", "7") or the cell's own text
};

cell_value row_value(const QString& cell);
std::vector<cell_value> row_values(const QStringList& cells);

}  // namespace project
