#include "calc/totals.h"

#include "calc/compensated_sum.h"
#include "calc/number.h"
#include "calc/stage_row.h"

namespace calc {
namespace {

const stage_record& stage_of(const stage_list_row& row) { return row.stage; }
const stage_record& stage_of(const stage_record& stage) { return stage; }

template <class Rows>
result<totals_line, totals_failure> sum_rows(const Rows& rows) {
  compensated_sum volts, percent;
  int index = 0;
  for (const auto& row : rows) {
    const stage_record& stage = stage_of(row);
    if (stage.cell_count() < shown_cell_count) {
      return failed{totals_failure{totals_failure::kind::short_row, index, -1,
                                   QStringLiteral("row %1 has %2 cells, at least 13 are needed")
                                       .arg(index + 1)
                                       .arg(stage.cell_count())}};
    }
    const std::pair<cell, const cell_number&> drops[] = {
        {cell::vd_volts, stage.numbers().vd_volts}, {cell::vd_percent, stage.numbers().vd_percent}};
    for (const auto& [drop, v] : drops) {
      if (!v) {
        const int position = static_cast<int>(index_of(drop));
        return failed{totals_failure{totals_failure::kind::not_a_number, index, position,
                                     QStringLiteral("row %1, cell %2 (\"%3\") is not a number")
                                         .arg(index + 1)
                                         .arg(position + 1)
                                         .arg(stage.text(drop))}};
      }
      (drop == cell::vd_volts ? volts : percent).add(*v);
    }
    ++index;
  }
  return totals_line_of(volts.total(), percent.total());
}

}  // namespace

totals_line totals_line_of(double volts, double percent) {
  totals_line line;
  line.volts = volts;
  line.percent = percent;
  line.text = QStringLiteral("Total VD: %1 V (%2%)")
                  .arg(fixed_text(line.volts, 2), fixed_text(line.percent, 2));
  line.colour = line.percent > 5 ? total_colour_over : total_colour_ok;
  return line;
}

QString initial_totals_text() { return QStringLiteral("Total VD: 0.00 V (0.00%)"); }

result<totals_line, totals_failure> update_total(const std::vector<stage_list_row>& rows) {
  return sum_rows(rows);
}

result<totals_line, totals_failure> update_total(const std::vector<stage_record>& stages) {
  return sum_rows(stages);
}

}  // namespace calc
