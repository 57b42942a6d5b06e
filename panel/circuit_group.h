#pragma once
// The panel's "Circuit" group: what the next stage's load is used for (its
// load type, kept with the stage) and where the project takes its power from
// (its supply, kept with the project). Together they choose each point's drop
// limit. Its drop-downs carry their names as objectName: opt_load_type,
// opt_supply; limits_note tells where the limits come from.

#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "calc/stage_extras.h"
#include "calc/supply.h"
#include "panel/choice_box.h"
#include "panel/text_value.h"

namespace panel {

class circuit_group : public QWidget {
 public:
  // `supply_picked` is called after a user's pick of a supply (also of the
  // one shown), with the supply picked; a write by the program calls nothing.
  explicit circuit_group(std::function<void(calc::supply)> supply_picked,
                         QWidget* parent = nullptr);

  // The load type as the drop-down holds it ("Other uses" at first).
  calc::load_type load() const;
  // Shows a load type (a selected row's).
  void set_load(calc::load_type load);
  // The supply as the drop-down holds it ("Public low-voltage supply" at first).
  calc::supply supply() const;
  // Shows the project's supply.
  void set_supply(calc::supply supply);

 private:
  choice_box* add_option(const QString& label, const QString& key, const QStringList& entries,
                         text_value& value, choice_box::pick_handler on_pick = {});

  std::function<void(calc::supply)> supply_picked_;
  QVBoxLayout* layout_ = nullptr;
  text_value load_var_{calc::load_type_text(calc::load_type::other_uses)};
  text_value supply_var_{calc::supply_text(calc::supply::public_low_voltage)};
  choice_box* opt_load_type = nullptr;
  choice_box* opt_supply = nullptr;
  QLabel* limits_note = nullptr;
};

}  // namespace panel
