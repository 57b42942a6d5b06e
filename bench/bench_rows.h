#pragma once
// The tables and stages that the benchmarks share: the size of a large
// table, the rows of a network of boards, one three-phase stage as the panel
// holds it, and a computed row as a project file keeps its cells.

#include <QString>
#include <QStringList>

#include "calc/number.h"
#include "calc/stage.h"
#include "calc/stage_row.h"

namespace bench {

// The rows of a large table.
inline constexpr int row_count = 100'000;

// A row of the network from `from` to `to` at 400 V, its length and drops
// taking turns with `i`; the other cells "x".
inline calc::stage_row network_row(const QString& from, const QString& to, int i) {
  calc::stage_row r(calc::stage_cell_count, QStringLiteral("x"));
  r[calc::index_of(calc::cell::from)] = from;
  r[calc::index_of(calc::cell::to)] = to;
  r[calc::index_of(calc::cell::volts)] = QStringLiteral("400.0");
  r[calc::index_of(calc::cell::length)] = calc::number_text(10.0 + i % 90);
  r[calc::index_of(calc::cell::vd_volts)] = calc::fixed_text((i % 997) * 0.013, 2);
  r[calc::index_of(calc::cell::vd_percent)] = calc::fixed_text((i % 113) * 0.0007, 2);
  return r;
}

// Row `i` of a tree nine levels deep at row_count rows: board i is fed from
// board (i - 1) / 4, the first from the transformer.
inline calc::stage_row tree_row(int i) {
  return network_row(
      i == 0 ? QStringLiteral("Transformer") : QStringLiteral("Board %1").arg((i - 1) / 4),
      QStringLiteral("Board %1").arg(i), i);
}

// 100 kW three-phase at 400 V and 0.8, on 50 m of one multi-core copper/XLPE
// cable laid flat; no points, size or figure.
inline calc::form_values three_phase_stage() {
  calc::form_values v;
  v.phase = QStringLiteral("3-Phase");
  v.voltage = QStringLiteral("400");
  v.unit = QStringLiteral("kW");
  v.power = QStringLiteral("100");
  v.power_factor = QStringLiteral("0.8");
  v.material = QStringLiteral("Copper");
  v.core_type = QStringLiteral("Multi-Core");
  v.insulation = QStringLiteral("XLPE");
  v.formation = QStringLiteral("Flat");
  v.length = QStringLiteral("50");
  v.runs = QStringLiteral("1");
  return v;
}

// The cells of row `i` of a project file: a computed 95 mm² stage to board i.
inline QStringList saved_row(int i) {
  return {QStringLiteral("Board %1").arg(i),
          QString::number(i + 1),
          QStringLiteral("3-Phase"),
          QStringLiteral("400.0"),
          QStringLiteral("0.8"),
          QStringLiteral("100.0 kW"),
          QStringLiteral("180.42"),
          QString::number(1 + i % 4),
          QStringLiteral(" 95 Copper/XLPE"),
          QStringLiteral("0.347"),
          QStringLiteral("50.0"),
          QStringLiteral("3.13"),
          QStringLiteral("0.78"),
          QStringLiteral("Multi-Core"),
          QStringLiteral("Flat")};
}

}  // namespace bench
