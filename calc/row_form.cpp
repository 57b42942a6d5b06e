#include "calc/row_form.h"

#include <QStringList>

namespace calc {

form_values form_of_row(const stage_row& row, const QString& core_type_fallback,
                        const QString& formation_fallback) {
  form_values v;
  v.from = cell_text(row, cell::from);
  v.to = cell_text(row, cell::to);
  v.phase = cell_text(row, cell::phase);
  v.voltage = cell_text(row, cell::volts);
  v.power_factor = cell_text(row, cell::pf);
  QString load = cell_text(row, cell::load);
  if (load.contains(QLatin1StringView("kW"))) {
    v.unit = QStringLiteral("kW");
    v.power = load.remove(QLatin1StringView("kW")).trimmed();
  } else {
    v.unit = QStringLiteral("kVA");
    v.power = load.remove(QLatin1StringView("kVA")).trimmed();
  }
  // " 95 Copper/XLPE": the size, then material and insulation.
  const QStringList pieces = cell_text(row, cell::cable).trimmed().split(u' ');
  v.size = pieces.value(0);
  const QStringList parts = pieces.value(1).split(u'/');
  v.material = pieces.size() > 1 ? parts.value(0) : QString();
  v.insulation = pieces.size() > 1 ? parts.value(1) : QString();
  v.runs = cell_text(row, cell::runs);
  v.mv_amp = cell_text(row, cell::mv_amp);
  v.length = cell_text(row, cell::length);
  const bool has_cable_kind = row.size() > shown_cell_count;
  v.core_type = has_cable_kind ? cell_text(row, cell::core_type) : core_type_fallback;
  v.formation = has_cable_kind ? cell_text(row, cell::formation) : formation_fallback;
  return v;
}

}  // namespace calc
