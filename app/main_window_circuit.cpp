// The main window's circuit: the panel's group of the load type and the
// supply, what a new stage keeps, and the project's supply as a step of the
// history.
#include <memory>
#include <optional>
#include <utility>

#include "app/main_window.h"

void main_window::build_circuit_group() {
  circuit_panel = new panel::circuit_group(
      [this](calc::supply picked) { guarded([this, picked] { change_supply(picked); }); });
  form_panel->add_group(circuit_panel);
}

std::optional<calc::load_type> main_window::load_to_keep(
    std::optional<calc::load_type> kept) const {
  const calc::load_type shown = circuit_panel->load();
  if (kept.value_or(calc::load_type::other_uses) == shown) return kept;
  if (shown == calc::load_type::other_uses) return std::nullopt;
  return shown;
}

void main_window::change_supply(calc::supply picked) {
  if (picked == project_extras.limits().supply) return;
  // The command swaps the supply alone: what the project is given outside
  // the history (an own limit, default conditions, a title block) stays
  // through its undo and redo.
  auto other = std::make_shared<std::optional<calc::supply>>(
      picked == calc::supply::public_low_voltage ? std::nullopt : std::optional(picked));
  record(new project_command(
      [this, other] {
        std::swap(project_extras.supply, *other);
        follow_project_extras();
      },
      QStringLiteral("Change Supply")));
}

void main_window::follow_project_extras() {
  apply_project_limits();
  model->set_default_conditions(project_extras.conditions());
  circuit_panel->set_supply(project_extras.limits().supply);
}
