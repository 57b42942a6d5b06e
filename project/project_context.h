#pragma once
// The seven texts a project file saves beside its rows: the project name and
// the panel's six main choices.

#include <QString>

#include "calc/stage.h"

namespace project {

// In file order; a member that a file lacks holds its default.
struct project_context {
  QString project_name;
  QString p_unit = QStringLiteral("kW");
  QString phase = QStringLiteral("3-Phase");
  QString material = QStringLiteral("Copper");
  QString core_type = QStringLiteral("Multi-Core");
  QString insulation = QStringLiteral("XLPE");
  QString formation = QStringLiteral("Flat");
};

// The context a save writes: the project name and the six choices of the
// panel's values (unit, phase, material, core type, insulation, formation).
project_context context_from_choices(const QString& project_name, const calc::form_values& choices);

}  // namespace project
