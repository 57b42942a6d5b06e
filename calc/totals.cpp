#include "calc/totals.h"

#include <cmath>

#include "calc/number.h"
#include "calc/stage_row.h"

namespace calc {
namespace {

// Neumaier's compensated sum: exact enough that per-cent cells adding up to
// exactly 5 do not come out one unit in the last place above it.
class neumaier_sum {
 public:
  void add(double x) {
    if (first_) {
      s_ = x;
      first_ = false;
      return;
    }
    const double t = s_ + x;
    if (std::fabs(s_) >= std::fabs(x)) {
      c_ += (s_ - t) + x;
    } else {
      c_ += (x - t) + s_;
    }
    s_ = t;
  }
  double total() const {
    if (first_) return 0;
    return (c_ != 0 && std::isfinite(c_)) ? s_ + c_ : s_;
  }

 private:
  double s_ = 0;
  double c_ = 0;
  bool first_ = true;
};

const QStringList& cells_of(const stage_list_row& row) { return row.cells; }
const QStringList& cells_of(const QStringList& row) { return row; }

template <class Rows>
result<totals_line, totals_failure> sum_rows(const Rows& rows) {
  neumaier_sum volts, percent;
  int index = 0;
  for (const auto& row : rows) {
    const QStringList& cells = cells_of(row);
    if (cells.size() < shown_cell_count) {
      return failed{totals_failure{totals_failure::kind::short_row, index, -1,
                                   QStringLiteral("row %1 has %2 cells, at least 13 are needed")
                                       .arg(index + 1)
                                       .arg(cells.size())}};
    }
    for (const cell drop : {cell::vd_volts, cell::vd_percent}) {
      const QString& text = cells.at(index_of(drop));
      const auto v = parse_number(text);
      if (!v) {
        const int position = static_cast<int>(index_of(drop));
        return failed{totals_failure{totals_failure::kind::not_a_number, index, position,
                                     QStringLiteral("row %1, cell %2 (\"%3\") is not a number")
                                         .arg(index + 1)
                                         .arg(position + 1)
                                         .arg(text)}};
      }
      (drop == cell::vd_volts ? volts : percent).add(*v);
    }
    ++index;
  }
  totals_line line;
  line.volts = volts.total();
  line.percent = percent.total();
  line.text = QStringLiteral("Total VD: %1 V (%2%)")
                  .arg(fixed_text(line.volts, 2), fixed_text(line.percent, 2));
  line.colour = line.percent > 5 ? total_colour_over : total_colour_ok;
  return line;
}

}  // namespace

QString initial_totals_text() { return QStringLiteral("Total VD: 0.00 V (0.00%)"); }

result<totals_line, totals_failure> update_total(const std::vector<stage_list_row>& rows) {
  return sum_rows(rows);
}

result<totals_line, totals_failure> update_total(const std::vector<QStringList>& rows) {
  return sum_rows(rows);
}

}  // namespace calc
