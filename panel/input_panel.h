#pragma once
// The input panel: the project name and one stage's circuit and cable, the
// add button, the hints and the formation picture, top to bottom. It keeps
// the size list and the mV/A/m figure in step with the cable choices and
// enables the formation choice only for single-core cable. Every widget
// carries its field name as objectName (ent_volt, opt_csa, add_btn, ...).

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "calc/cable_table.h"
#include "calc/row_copy.h"
#include "calc/stage.h"
#include "calc/start_texts.h"
#include "panel/choice_box.h"
#include "panel/numeric_field.h"
#include "panel/text_value.h"

namespace panel {

class input_panel : public QWidget {
 public:
  // What the panel asks of the window that holds it.
  struct hooks {
    // A press of the add button.
    std::function<void()> add;
    // A pick of the appearance drop-down, with the picked "Dark" or "Light".
    std::function<void(const QString&)> change_theme;
    // Runs each reaction that a pick starts (the size list refill), so that
    // the window's one guard sees it; empty: runs it as it is.
    std::function<void(const std::function<void()>&)> run;
  };

  // Builds the whole panel; `picture` is the formation picture, which a
  // grey text replaces when it is null (its file could not be read).
  input_panel(const calc::cable_table& cables, const QImage& picture, hooks actions,
              QWidget* parent = nullptr);

  // From now on every write of material, core type, insulation, formation
  // or size refills the mV/A/m figure (start-up registers this late, after
  // the project named on the command line is loaded).
  void refill_figure_on_cable_writes();

  // Refills the mV/A/m field from the cable table; nothing found, nothing changes.
  void update_mv_amp();
  // The sizes of the current core type and material, the size reset to the first.
  void update_csa_options();
  // The formation drop-down is enabled exactly for "Single-Core".
  void toggle_formation_state();
  // What a user's pick of `size` in the size drop-down does: the size value
  // is written, and the mV/A/m figure refilled for it.
  void pick_size(const QString& size);

  // The panel's texts and choices as the calculation reads them.
  calc::form_values read_form() const;
  QString project_name() const;
  // A project load: the name and the choice values of `choices` (phase,
  // unit, material, core type, insulation, formation) are written, then the
  // size list and the formation state follow them.
  void load_choices(const QString& name, const calc::form_values& choices);
  // The copy of a selected row: writes what the copy holds in its order; a
  // complete copy also sets the formation state and the editing caption.
  void fill_from(const calc::row_copy& copy);

  // Marks each empty field of calc::required_texts with a red border, which
  // goes once the field is filled, and gives the first of them the focus.
  // Marks nothing and keeps the focus where it is while none is empty.
  void mark_missing_fields();

  // The add button's two states: "ADD / Update" or "Update Selected Row".
  void set_editing(bool editing);

  // Places a group of fields of its own below the panel's fields.
  void add_group(QWidget* group);
  // Calls `call` with the core type at each of its writes.
  void on_core_type(const std::function<void(const QString&)>& call);
  // Where the mV/A/m figure comes from when not from the cable table: while
  // `source` gives a figure for the form, every refill (and a change of the
  // power factor or phase) writes that one instead.
  void set_figure_source(std::function<std::optional<QString>(const calc::form_values&)> source);

 private:
  QLineEdit* create_label_entry(const QString& label, const QString& key,
                                const QString& placeholder, const QString& default_text = {});
  choice_box* create_label_option(const QString& label, const QString& key,
                                  const QStringList& entries, text_value& value,
                                  choice_box::pick_handler on_pick = {});
  // The panel's field for a text of calc::required_texts.
  QLineEdit* field_of(QString calc::form_values::*text) const;
  // Sets or clears a field's red border.
  static void set_missing(QLineEdit& field, bool missing);

  QLabel* add_label(const QString& text, const QFont& font, bool hint, int above, int below);
  void add_picture(const QImage& picture);

  // Writes the figure of figure_source when it gives one; true when it did.
  bool refill_from_source();

  const calc::cable_table& cables;
  hooks actions;
  std::function<std::optional<QString>(const calc::form_values&)> figure_source;
  numeric_rule number_rule;
  QVBoxLayout* panel_layout = nullptr;

  // The selection values exist before any widget: the drop-downs bind to them.
  text_value material_value{calc::start_material};
  text_value core_type_value{calc::start_core_type};
  text_value size_value{QString()};
  text_value formation_value{calc::start_formation};
  text_value phase_value{calc::start_phase};
  text_value unit_value{calc::start_unit};
  text_value insulation_value{calc::start_insulation};
  // What the appearance drop-down shows; nothing else reads it.
  text_value theme_shown{QStringLiteral("Light")};

  QLineEdit* project_field = nullptr;
  QLineEdit* from_field = nullptr;
  QLineEdit* to_field = nullptr;
  QLineEdit* voltage_field = nullptr;
  QLineEdit* power_field = nullptr;
  QLineEdit* power_factor_field = nullptr;
  QLineEdit* mv_amp_field = nullptr;
  QLineEdit* length_field = nullptr;
  QLineEdit* runs_field = nullptr;

  choice_box* formation_box = nullptr;
  choice_box* size_box = nullptr;
  QPushButton* add_btn = nullptr;
};

}  // namespace panel
