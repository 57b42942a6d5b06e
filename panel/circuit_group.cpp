#include "panel/circuit_group.h"

#include <utility>

#include "panel/rows.h"
#include "panel/segoe.h"
#include "panel/spaced.h"
#include "panel/wrapping_label.h"

namespace panel {

circuit_group::circuit_group(std::function<void(calc::supply)> supply_picked, QWidget* parent)
    : QWidget(parent), supply_picked_(std::move(supply_picked)) {
  setObjectName(QStringLiteral("circuit_group"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("Circuit"));
  title->setFont(segoe(14, false, true));
  title->setAlignment(Qt::AlignCenter);
  title->setProperty("hint", true);
  layout_->addWidget(spaced(this, title, {0, 10, 0, 4}, Qt::AlignHCenter));

  opt_load_type = add_option(QStringLiteral("Load type:"), QStringLiteral("load_type"),
                             calc::load_type_texts(), load_var_);
  opt_load_type->setToolTip(
      QStringLiteral("What the stage's load is used for; kept with the stage"));
  opt_supply = add_option(QStringLiteral("Supply:"), QStringLiteral("supply"), calc::supply_texts(),
                          supply_var_, [this](const QString& text) {
                            const std::optional<calc::supply> picked = calc::supply_named(text);
                            if (picked && supply_picked_) supply_picked_(*picked);
                          });
  opt_supply->setToolTip(
      QStringLiteral("Where the installation takes its power from; kept with the project"));

  limits_note = new wrapping_label(QStringLiteral(
      "Limits: IEC 60364-5-52 Annex G, by load type and supply, with its allowance for routes "
      "beyond 100 m; an own limit set in the network window holds for every point instead."));
  limits_note->setObjectName(QStringLiteral("limits_note"));
  limits_note->setFont(segoe(11, false, true));
  limits_note->setProperty("hint", true);
  limits_note->setMinimumWidth(100);
  layout_->addWidget(spaced(this, limits_note, {20, 4, 20, 4}));
}

choice_box* circuit_group::add_option(const QString& label, const QString& key,
                                      const QStringList& entries, text_value& value,
                                      choice_box::pick_handler on_pick) {
  option_row row = make_option_row(this, label, entries, value, std::move(on_pick));
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.box->setObjectName(QStringLiteral("opt_") + key);
  row.box->fit_long_entries();
  layout_->addWidget(row.frame);
  return row.box;
}

calc::load_type circuit_group::load() const {
  return calc::load_type_named(load_var_.get()).value_or(calc::load_type::other_uses);
}

void circuit_group::set_load(calc::load_type load) { load_var_.set(calc::load_type_text(load)); }

calc::supply circuit_group::supply() const {
  return calc::supply_named(supply_var_.get()).value_or(calc::supply::public_low_voltage);
}

void circuit_group::set_supply(calc::supply supply) { supply_var_.set(calc::supply_text(supply)); }

}  // namespace panel
