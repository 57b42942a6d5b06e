// The main window's installation conditions: the panel's group of them, what
// a new stage keeps, and the project's defaults.
#include "app/main_window.h"
#include "calc/stage_rating.h"

// Ties the installation group to the form both ways: the form's core type drives the group, and
// the group's figure feeds the form's mV/A/m value.
void main_window::build_conditions_group() {
  conditions_panel = new panel::conditions_group(
      rating_tables(), [this] { guarded([this] { form_panel->update_mv_amp(); }); },
      [this] { guarded([this] { make_default_conditions(); }); });
  form_panel->add_group(conditions_panel);
  form_panel->on_core_type(
      [this](const QString& core_type) { conditions_panel->set_core_type(core_type); });
  form_panel->set_figure_source(
      [this](const calc::form_values& form) { return conditions_panel->source_figure(form); });
  // The callback above carries later core types; this call gives the group the one the form shows
  // now.
  conditions_panel->set_core_type(form_panel->read_form().core_type);
}

result<std::optional<calc::installation_conditions>, QString> main_window::conditions_to_keep()
    const {
  auto shown = conditions_panel->conditions();
  if (!shown) return failed{QStringLiteral("Installation: ") + shown.error() + u'.'};
  // An empty optional is a success here, not a failure: if group and defaults both show the same
  // conditions, the stage stores none and moves with the defaults when they change.
  if (*shown == project_extras.conditions()) return std::optional<calc::installation_conditions>{};
  return std::optional<calc::installation_conditions>{*shown};
}

void main_window::use_default_conditions() {
  const calc::installation_conditions defaults = project_extras.conditions();
  model->set_default_conditions(defaults);
  conditions_panel->set_conditions(defaults);
}

void main_window::make_default_conditions() {
  auto shown = conditions_panel->conditions();
  if (!shown) {
    show_message(box_kind::error, QStringLiteral("Input Error"),
                 QStringLiteral("Installation: ") + shown.error() + u'.');
    return;
  }
  // Assigned directly instead of through record(), so this adds no step to the undo history.
  project_extras.default_conditions =
      *shown == calc::installation_conditions{} ? std::nullopt : std::optional(*shown);
  // Read back through conditions(), which also yields a value when none is kept.
  model->set_default_conditions(project_extras.conditions());
  (void)update_total();  // the counts beside the totals follow the new defaults
}
