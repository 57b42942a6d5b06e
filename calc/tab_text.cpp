#include "calc/tab_text.h"

#include <QStringList>

namespace calc {
namespace {

QString one_line(QString text) {
  for (QChar& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return text;
}

void append_line(QString& out, const QStringList& cells) {
  for (int i = 0; i < shown_cell_count; ++i) {
    if (i > 0) out += u'\t';
    out += one_line(cells.value(i));
  }
  out += u'\n';
}

}  // namespace

QString rows_as_tab_text(const std::vector<stage_row>& rows) {
  QString out;
  append_line(out, stage_headings());
  for (const stage_row& row : rows) append_line(out, row);
  return out;
}

}  // namespace calc
