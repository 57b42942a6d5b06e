#pragma once
// The totals line: summed voltage drops of all rows, red above 5 %.

#include <QString>
#include <QStringList>
#include <vector>

#include "calc/stage_list.h"
#include "common/result.h"

namespace calc {

inline const QString total_colour_ok = QStringLiteral("white");
inline const QString total_colour_over = QStringLiteral("#e74c3c");

struct totals_line {
  double volts = 0;
  double percent = 0;
  QString text;    // "Total VD: 3.13 V (0.78%)"
  QString colour;  // "white" or "#e74c3c"
};

struct totals_failure {
  enum class kind { not_a_number, short_row } what;
  int row;         // 0-based row index
  int cell;        // index of vd_volts or vd_percent for not_a_number; -1 for a short row
  QString reason;  // readable description
};

// The text shown before any totals were formed.
QString initial_totals_text();

// The line of these summed drops: its text, and red above 5 %.
totals_line totals_line_of(double volts, double percent);

// Sums the VD (V) and VD (%) numbers of every stage with compensated
// summation, as the records read them from their cells.
result<totals_line, totals_failure> update_total(const std::vector<stage_list_row>& rows);
result<totals_line, totals_failure> update_total(const std::vector<stage_record>& stages);

}  // namespace calc
