#include "panel/conditions_group.h"

#include <QPushButton>
#include <utility>

#include "calc/annex_g.h"
#include "calc/number.h"
#include "panel/rows.h"
#include "panel/segoe.h"
#include "panel/spaced.h"
#include "panel/wrapping_label.h"

namespace panel {
namespace {

const QString reference_soil = QStringLiteral("2.5");

// A field's text as a condition's value; empty: the condition is not given.
void add_field(std::vector<calc::condition_field>& fields, const char* key, const QString& text) {
  if (!text.trimmed().isEmpty()) fields.push_back({QString::fromLatin1(key), text.trimmed()});
}

}  // namespace

QString figure_source_text(figure_source source) {
  return source == figure_source::annex_g ? QStringLiteral("Annex G method")
                                          : QStringLiteral("Built-in table");
}

conditions_group::conditions_group(const calc::rating_tables& tables,
                                   std::function<void()> source_changed,
                                   std::function<void()> make_default, QWidget* parent)
    : QWidget(parent),
      tables_(tables),
      source_changed_(std::move(source_changed)),
      make_default_(std::move(make_default)) {
  setObjectName(QStringLiteral("conditions_group"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("Installation"));
  title->setFont(segoe(14, false, true));
  title->setAlignment(Qt::AlignCenter);
  title->setProperty("hint", true);
  layout_->addWidget(spaced(this, title, {0, 10, 0, 4}, Qt::AlignHCenter));

  opt_method = add_option(QStringLiteral("Method:"), QStringLiteral("method"), {}, method_var_,
                          [this](const QString&) { method_changed(); });
  ent_ambient = add_entry(QStringLiteral("Ambient (°C):"), QStringLiteral("ambient"), {}, {});
  ent_grouped = add_entry(QStringLiteral("Circuits grouped:"), QStringLiteral("grouped"),
                          QStringLiteral("1"), QStringLiteral("1"));
  opt_arrangement = add_option(QStringLiteral("Arrangement:"), QStringLiteral("arrangement"), {},
                               arrangement_var_);
  ent_soil = add_entry(QStringLiteral("Soil (K·m/W):"), QStringLiteral("soil"), reference_soil,
                       reference_soil);
  ent_device = add_entry(QStringLiteral("Device In (A):"), QStringLiteral("device"),
                         QStringLiteral("none"), {});
  auto* default_btn = new QPushButton(QStringLiteral("Use as project default"));
  default_btn->setObjectName(QStringLiteral("default_conditions_btn"));
  default_btn->setCursor(Qt::PointingHandCursor);
  connect(default_btn, &QPushButton::clicked, this, [this] {
    if (make_default_) make_default_();
  });
  layout_->addWidget(spaced(this, default_btn, {20, 4, 20, 4}, Qt::AlignHCenter));
  opt_figure_source = add_option(
      QStringLiteral("mV/A/m from:"), QStringLiteral("figure_source"),
      {figure_source_text(figure_source::built_in), figure_source_text(figure_source::annex_g)},
      source_var_, [this](const QString&) {
        show_note();
        if (source_changed_) source_changed_();
      });

  figure_note = new wrapping_label;
  figure_note->setObjectName(QStringLiteral("figure_note"));
  figure_note->setFont(segoe(11, false, true));
  figure_note->setProperty("hint", true);
  figure_note->setMinimumWidth(100);
  layout_->addWidget(spaced(this, figure_note, {20, 4, 20, 4}));

  set_core_type(core_type_);
  show_note();
}

QLineEdit* conditions_group::add_entry(const QString& label, const QString& key,
                                       const QString& placeholder, const QString& default_text) {
  entry_row row = make_entry_row(this, label, placeholder, default_text, &rule_);
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.field->setObjectName(QStringLiteral("ent_") + key);
  layout_->addWidget(row.frame);
  return row.field;
}

choice_box* conditions_group::add_option(const QString& label, const QString& key,
                                         const QStringList& entries, text_value& value,
                                         choice_box::pick_handler on_pick) {
  option_row row = make_option_row(this, label, entries, value, std::move(on_pick));
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.box->setObjectName(QStringLiteral("opt_") + key);
  row.box->fit_long_entries();
  layout_->addWidget(row.frame);
  return row.box;
}

std::optional<calc::installation_method> conditions_group::chosen_method() const {
  for (const calc::installation_method m : calc::methods_for(core_type_))
    if (calc::method_description(m) == method_var_.get()) return m;
  return std::nullopt;
}

void conditions_group::set_core_type(const QString& core_type) {
  const std::optional<calc::installation_method> before = chosen_method();
  core_type_ = core_type;
  QStringList entries;
  for (const calc::installation_method m : calc::methods_for(core_type_))
    entries << calc::method_description(m);
  opt_method->set_entries(entries);
  const calc::installation_method method = before && calc::method_applies_to(*before, core_type_)
                                               ? *before
                                               : calc::installation_method::C;
  method_var_.set(calc::method_description(method));
  method_changed();
}

void conditions_group::method_changed() {
  const std::optional<calc::installation_method> method = chosen_method();
  const bool buried = method && calc::is_buried(*method);
  ent_soil->setEnabled(buried);
  const double reference = method ? calc::reference_ambient_c(*method) : 30;
  ent_ambient->setPlaceholderText(QStringLiteral("%1 (%2)").arg(
      calc::number_text(reference), buried ? QStringLiteral("ground") : QStringLiteral("air")));
  refill_arrangements();
}

void conditions_group::refill_arrangements() {
  const std::optional<calc::installation_method> method = chosen_method();
  const std::vector<calc::grouping_arrangement> kinds =
      method ? tables_.arrangements(*method, core_type_)
             : std::vector<calc::grouping_arrangement>{};
  QStringList texts;
  for (const calc::grouping_arrangement& a : kinds) texts << a.text;
  opt_arrangement->set_entries(texts);
  if (!texts.contains(arrangement_var_.get()))
    arrangement_var_.set(texts.isEmpty() ? QString() : texts.front());
  // Only where the grouping table tells arrangements apart is there a choice.
  opt_arrangement->setEnabled(texts.size() > 1);
}

result<calc::installation_conditions, QString> conditions_group::conditions() const {
  const std::optional<calc::installation_method> method = chosen_method();
  if (!method) return failed{QStringLiteral("no installation method is chosen")};
  std::vector<calc::condition_field> fields{{QStringLiteral("method"), calc::method_key(*method)}};
  add_field(fields, "ambient_c", ent_ambient->text());
  add_field(fields, "circuits",
            ent_grouped->text().trimmed().isEmpty() ? QStringLiteral("1") : ent_grouped->text());
  // The first arrangement is the method's default: kept only when another is chosen.
  const std::vector<calc::grouping_arrangement> kinds = tables_.arrangements(*method, core_type_);
  for (std::size_t i = 1; i < kinds.size(); ++i)
    if (kinds[i].text == arrangement_var_.get()) add_field(fields, "arrangement", kinds[i].key);
  if (calc::is_buried(*method)) add_field(fields, "soil_k_m_per_w", ent_soil->text());
  add_field(fields, "device_a", ent_device->text());
  return calc::conditions_from_fields(fields);
}

void conditions_group::set_conditions(const calc::installation_conditions& c) {
  if (calc::method_applies_to(c.method, core_type_)) {
    method_var_.set(calc::method_description(c.method));
    method_changed();
  }
  write_text(*ent_ambient, c.ambient_c ? calc::number_text(*c.ambient_c) : QString());
  write_text(*ent_grouped, QString::number(c.circuits));
  const std::optional<calc::installation_method> method = chosen_method();
  if (method) {
    for (const calc::grouping_arrangement& a : tables_.arrangements(*method, core_type_))
      if (a.key == c.arrangement) arrangement_var_.set(a.text);
    if (c.arrangement.isEmpty()) refill_arrangements();
  }
  write_text(*ent_soil, calc::number_text(c.soil_resistivity));
  write_text(*ent_device, c.device_a ? calc::number_text(*c.device_a) : QString());
}

figure_source conditions_group::source() const {
  return source_var_.get() == figure_source_text(figure_source::annex_g) ? figure_source::annex_g
                                                                         : figure_source::built_in;
}

std::optional<QString> conditions_group::source_figure(const calc::form_values& form) const {
  if (source() != figure_source::annex_g) return std::nullopt;
  const auto pf = calc::parse_number(form.power_factor);
  if (!pf) return std::nullopt;
  const auto figure = calc::annex_g_mv_amp(tables_, form.material, form.phase, form.size, *pf);
  if (!figure) return std::nullopt;
  return calc::fixed_text(figure->mv_amp, 3);
}

void conditions_group::show_note() {
  const QString ratings = QStringLiteral(
      "Ratings: IEC 60364-5-52:2009 Annex B, for the method and the conditions above.");
  if (source() == figure_source::annex_g) {
    figure_note->setText(ratings + u'\n' + QStringLiteral("mV/A/m: ") +
                         calc::annex_g_assumptions(tables_));
  } else {
    figure_note->setText(ratings + u'\n' +
                         QStringLiteral("mV/A/m: the built-in cable table's figure for the "
                                        "cable, as listed (or as typed over it)."));
  }
}

}  // namespace panel
