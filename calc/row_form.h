#pragma once
// A stage row read back as the panel values that would make it again, the
// way selecting a row copies it into the panel.

#include <QString>

#include "calc/stage.h"
#include "calc/stage_row.h"

namespace calc {

// The row's cells as form_values: the load split into power and unit (kW when
// the cell holds "kW", else kVA), the cable cell into size, material and
// insulation. A row without core type and formation cells (an older project
// file) takes the given ones. A part the row does not hold stays empty.
form_values form_of_row(const stage_row& row, const QString& core_type_fallback,
                        const QString& formation_fallback);

}  // namespace calc
