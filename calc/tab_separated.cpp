#include "calc/tab_separated.h"

#include "calc/stage_row.h"

namespace calc {

namespace {

void append_cell(QString& text, const QString& cell) {
  const bool quoted = cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                      cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('"'));
  if (!quoted) {
    text += cell;
    return;
  }
  text += QLatin1Char('"');
  text += QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\""));
  text += QLatin1Char('"');
}

void append_line(QString& text, const QStringList& cells) {
  for (qsizetype c = 0; c < shown_cell_count; ++c) {
    if (c > 0) text += QLatin1Char('\t');
    // A row loaded from a file may end early: its missing cells are empty.
    append_cell(text, c < cells.size() ? cells.at(c) : QString());
  }
  text += QLatin1Char('\n');
}

}  // namespace

QString tab_separated_rows(const stage_list& list, const std::vector<int>& rows) {
  QString text;
  append_line(text, stage_headings());
  for (const int row : rows) append_line(text, list.at(row).cells);
  return text;
}

}  // namespace calc
