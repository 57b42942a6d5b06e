#pragma once
// The seven texts a project file saves beside its rows: the project name and
// the panel's six main choices.

#include <QString>
#include <optional>

#include "calc/drop_limit.h"
#include "calc/installation.h"
#include "calc/stage.h"
#include "calc/start_texts.h"
#include "calc/supply.h"

namespace project {

// What a project holds besides the seven texts; a file without it holds none
// and is written exactly as before. Each member is absent (not set) unless
// the project was given it; a new member is one field here plus its file key
// in project/extra_data.cpp.
struct project_extras {
  std::optional<calc::supply> supply;
  // A drop limit of the engineer's own, in %: above 0, at most 100.
  std::optional<double> own_limit_percent;
  // The installation conditions that new stages take and that a stage without
  // its own is rated under; none: the rating tables' reference conditions.
  std::optional<calc::installation_conditions> default_conditions;
  // The design report's title block; the project name is the context's.
  std::optional<QString> client;
  std::optional<QString> project_number;
  std::optional<QString> revision;
  std::optional<QString> author;
  std::optional<QString> checker;
  std::optional<QString> date;
  // The name of the file the work was last loaded from, as the window's
  // title names it: kept in a recovery file alone, so that restored work
  // comes back under the title it had.
  std::optional<QString> file_name;

  friend bool operator==(const project_extras&, const project_extras&) = default;
  // True when no member is set.
  bool empty() const { return *this == project_extras{}; }
  // The conditions a stage without its own is rated under.
  calc::installation_conditions conditions() const {
    return default_conditions.value_or(calc::installation_conditions{});
  }
  // How the network's points take their limits: the supply (public low-voltage
  // when none is set) and the own limit.
  calc::limit_settings limits() const {
    calc::limit_settings out;
    out.supply = supply.value_or(calc::supply::public_low_voltage);
    out.own_limit = own_limit_percent;
    return out;
  }
};

// In file order; a member that a file lacks holds its default.
struct project_context {
  QString project_name;
  QString p_unit = calc::start_unit;
  QString phase = calc::start_phase;
  QString material = calc::start_material;
  QString core_type = calc::start_core_type;
  QString insulation = calc::start_insulation;
  QString formation = calc::start_formation;
  // Kept under "project_data", after the rows.
  project_extras extras;
};

// The context a save writes: the project name and the six choices of the
// panel's values (unit, phase, material, core type, insulation, formation).
project_context context_from_choices(const QString& project_name, const calc::form_values& choices);
// The other way: the context's six choices as panel values; every other
// value is empty.
calc::form_values choices_of(const project_context& context);

}  // namespace project
