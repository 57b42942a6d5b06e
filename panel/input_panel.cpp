#include "panel/input_panel.h"

#include <QPixmap>
#include <QStyle>
#include <utility>

#include "calc/number.h"
#include "calc/start_texts.h"
#include "panel/rows.h"
#include "panel/segoe.h"
#include "panel/spaced.h"

namespace panel {

namespace {

const QString caption_normal = QStringLiteral("ADD / Update");
const QString caption_editing = QStringLiteral("Update Selected Row");

}  // namespace

input_panel::input_panel(const calc::cable_table& cables_in, const QImage& picture,
                         hooks actions_in, QWidget* parent)
    : QWidget(parent), cables(cables_in), actions(std::move(actions_in)) {
  if (!actions.run) actions.run = [](const std::function<void()>& reaction) { reaction(); };
  setObjectName(QStringLiteral("sidebar_panel"));
  panel_layout = new QVBoxLayout(this);
  panel_layout->setContentsMargins(0, 0, 0, 10);
  panel_layout->setSpacing(0);

  add_label(QStringLiteral("Tridano"), segoe(20, true), false, 10, 10);
  project_field = create_label_entry(QStringLiteral("Project Name:"), QStringLiteral("project"),
                                     QStringLiteral("e.g. Velmora Hospital"));

  // The appearance drop-down is bound to no panel value.
  auto* theme_cb = new choice_box(theme_shown, {QStringLiteral("Dark"), QStringLiteral("Light")},
                                  [this](const QString& choice) {
                                    if (actions.change_theme) actions.change_theme(choice);
                                  });
  theme_cb->setObjectName(QStringLiteral("theme_cb"));
  theme_cb->setMinimumWidth(160);
  panel_layout->addWidget(spaced(this, theme_cb, {15, 5, 15, 5}, Qt::AlignHCenter));

  add_label(QString(40, QLatin1Char('-')), segoe(20), false, 0, 0)
      ->setObjectName(QStringLiteral("separator"));
  from_field = create_label_entry(QStringLiteral("From:"), QStringLiteral("from"),
                                  QStringLiteral("e.g. Source"));
  to_field =
      create_label_entry(QStringLiteral("To:"), QStringLiteral("to"), QStringLiteral("e.g. Load"));

  add_label(QStringLiteral("Electrical Parameters"), segoe(14, false, true), true, 2, 4);
  create_label_option(QStringLiteral("Phase:"), QStringLiteral("phase"), calc::phase_choices(),
                      phase_value);
  voltage_field = create_label_entry(QStringLiteral("Voltage (V):"), QStringLiteral("volt"),
                                     calc::start_voltage, calc::start_voltage);
  create_label_option(QStringLiteral("Unit:"), QStringLiteral("p_unit"), calc::unit_choices(),
                      unit_value);
  power_field = create_label_entry(QStringLiteral("Power Value:"), QStringLiteral("p_val"),
                                   QStringLiteral("100"));
  power_factor_field = create_label_entry(QStringLiteral("Power Factor:"), QStringLiteral("pf"),
                                          calc::start_power_factor, calc::start_power_factor);

  add_label(QStringLiteral("Cable Specifications"), segoe(14, false, true), true, 2, 4);
  const auto refill_sizes = [this](const QString&) {
    actions.run([this] { update_csa_options(); });
  };
  create_label_option(QStringLiteral("Material:"), QStringLiteral("mat"), cables.materials(),
                      material_value, refill_sizes);
  core_type_value.on_write([this](const QString&) { toggle_formation_state(); });
  create_label_option(QStringLiteral("Core Type:"), QStringLiteral("core"), cables.core_types(),
                      core_type_value, refill_sizes);
  create_label_option(QStringLiteral("Insulation:"), QStringLiteral("ins"), cables.insulations(),
                      insulation_value);
  formation_box = create_label_option(QStringLiteral("Formation:"), QStringLiteral("form"),
                                      cables.formations(), formation_value);
  size_box =
      create_label_option(QStringLiteral("Size (mm²):"), QStringLiteral("csa"), {}, size_value);
  mv_amp_field = create_label_entry(QStringLiteral("mv/AMP/Meter:"), QStringLiteral("mv_amp"), {});

  add_label(QStringLiteral("mv/AMP/Meter is updated automatically,\n You can update it "
                           "manually to match your manufacturer."),
            segoe(12, false, true), true, 0, 0);
  length_field = create_label_entry(QStringLiteral("Length (m):"), QStringLiteral("len"),
                                    calc::start_length, calc::start_length);
  QLabel* loop_hint = add_label(
      QStringLiteral("For single-phase loads, please enter the total loop length\n (distance from "
                     "source to load and back to source)."),
      segoe(11, false, true), true, 0, 0);
  loop_hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  loop_hint->setMinimumWidth(100);
  runs_field = create_label_entry(QStringLiteral("No. of Runs (N):"), QStringLiteral("runs"),
                                  calc::start_runs, calc::start_runs);

  add_btn = new QPushButton(caption_normal);
  add_btn->setObjectName(QStringLiteral("add_btn"));
  add_btn->setFixedSize(150, 40);
  add_btn->setCursor(Qt::PointingHandCursor);
  add_btn->setProperty("editing", false);
  connect(add_btn, &QPushButton::clicked, this, [this] {
    if (actions.add) actions.add();
  });
  panel_layout->addWidget(spaced(this, add_btn, {7, 10, 10, 4}, Qt::AlignHCenter));

  add_label(QStringLiteral("Calculations are based on max operating temperature\n (70°C for "
                           "PVC / 90°C for XLPE)."),
            segoe(12, false, true), true, 0, 0);
  add_picture(picture);
  panel_layout->addStretch(1);
  align_row_labels(*this);

  update_mv_amp();
  toggle_formation_state();

  for (QString calc::form_values::*text : calc::required_texts) {
    QLineEdit* field = field_of(text);
    connect(field, &QLineEdit::textChanged, field, [field](const QString& now) {
      if (!now.isEmpty()) set_missing(*field, false);
    });
  }
}

QLabel* input_panel::add_label(const QString& text, const QFont& font, bool hint, int above,
                               int below) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  if (hint) label->setProperty("hint", true);
  panel_layout->addWidget(spaced(this, label, {0, above, 0, below}, Qt::AlignHCenter));
  return label;
}

void input_panel::add_picture(const QImage& picture) {
  auto* img_label = new QLabel;
  img_label->setObjectName(QStringLiteral("img_label"));
  img_label->setAlignment(Qt::AlignCenter);
  if (!picture.isNull()) {
    img_label->setPixmap(QPixmap::fromImage(picture).scaled(280, 150, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation));
    img_label->setFixedSize(280, 150);
  } else {
    img_label->setText(QStringLiteral("[Image: Flat vs Trefoil]"));
    img_label->setStyleSheet(QStringLiteral("color: gray;"));
  }
  panel_layout->addWidget(img_label, 0, Qt::AlignHCenter);
}

QLineEdit* input_panel::create_label_entry(const QString& label, const QString& key,
                                           const QString& placeholder,
                                           const QString& default_text) {
  const QValidator* rule = is_free_text_label(label) ? nullptr : &number_rule;
  entry_row row = make_entry_row(this, label, placeholder, default_text, rule);
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.field->setObjectName(QStringLiteral("ent_") + key);
  panel_layout->addWidget(row.frame);
  return row.field;
}

choice_box* input_panel::create_label_option(const QString& label, const QString& key,
                                             const QStringList& entries, text_value& value,
                                             choice_box::pick_handler on_pick) {
  option_row row = make_option_row(this, label, entries, value, std::move(on_pick));
  row.frame->layout()->setContentsMargins(20, 5, 20, 5);
  row.box->setObjectName(QStringLiteral("opt_") + key);
  panel_layout->addWidget(row.frame);
  return row.box;
}

void input_panel::refill_figure_on_cable_writes() {
  for (text_value* value :
       {&material_value, &core_type_value, &insulation_value, &formation_value, &size_value})
    value->on_write([this](const QString&) { update_mv_amp(); });
}

void input_panel::add_group(QWidget* group) {
  // Before the closing stretch, so the group follows the fields.
  panel_layout->insertWidget(panel_layout->count() - 1, group);
  align_row_labels(*this);
}

void input_panel::on_core_type(const std::function<void(const QString&)>& call) {
  core_type_value.on_write(call);
}

void input_panel::set_figure_source(
    std::function<std::optional<QString>(const calc::form_values&)> source) {
  figure_source = std::move(source);
  connect(power_factor_field, &QLineEdit::textEdited, this, [this] { refill_from_source(); });
  phase_value.on_write([this](const QString&) { refill_from_source(); });
}

bool input_panel::refill_from_source() {
  if (!figure_source) return false;
  const std::optional<QString> figure = figure_source(read_form());
  if (!figure) return false;
  mv_amp_field->setEnabled(true);
  mv_amp_field->setReadOnly(false);
  write_text(*mv_amp_field, *figure);
  return true;
}

void input_panel::update_mv_amp() {
  if (refill_from_source()) return;
  const std::optional<double> figure =
      cables.lookup_mv_amp(core_type_value.get(), material_value.get(), insulation_value.get(),
                           formation_value.get(), size_value.get());
  if (!figure) return;
  mv_amp_field->setEnabled(true);
  mv_amp_field->setReadOnly(false);
  write_text(*mv_amp_field, calc::number_text(*figure));
}

void input_panel::update_csa_options() {
  const std::optional<QStringList> sizes =
      cables.list_csa_options(core_type_value.get(), material_value.get());
  if (!sizes) return;
  size_box->set_entries(*sizes);
  if (!sizes->isEmpty()) size_value.set(sizes->front());
}

void input_panel::toggle_formation_state() {
  formation_box->setEnabled(core_type_value.get() == QLatin1String("Single-Core"));
}

void input_panel::pick_size(const QString& size) { size_box->pick(size); }

calc::form_values input_panel::read_form() const {
  calc::form_values v;
  v.power = power_field->text();
  v.voltage = voltage_field->text();
  v.length = length_field->text();
  v.power_factor = power_factor_field->text();
  v.runs = runs_field->text();
  v.mv_amp = mv_amp_field->text();
  v.from = from_field->text();
  v.to = to_field->text();
  v.phase = phase_value.get();
  v.unit = unit_value.get();
  v.material = material_value.get();
  v.core_type = core_type_value.get();
  v.insulation = insulation_value.get();
  v.formation = formation_value.get();
  v.size = size_value.get();
  return v;
}

QString input_panel::project_name() const { return project_field->text(); }

void input_panel::load_choices(const QString& name, const calc::form_values& choices) {
  write_text(*project_field, name);
  // Each write notifies the panel's listeners, which refill the size list
  // and the mV/A/m figure for the loaded choices.
  unit_value.set(choices.unit);
  phase_value.set(choices.phase);
  material_value.set(choices.material);
  core_type_value.set(choices.core_type);
  insulation_value.set(choices.insulation);
  formation_value.set(choices.formation);
  update_csa_options();
  toggle_formation_state();
}

void input_panel::fill_from(const calc::row_copy& copy) {
  // Each write runs the value's notifications, as a pick would; the figure
  // is written last, so it ends as the row's own.
  const auto write = [](QLineEdit* field, const std::optional<QString>& text) {
    if (text) write_text(*field, *text);
  };
  const auto set = [](text_value& value, const std::optional<QString>& text) {
    if (text) value.set(*text);
  };
  write(from_field, copy.from);
  write(to_field, copy.to);
  set(phase_value, copy.phase);
  write(voltage_field, copy.volts);
  write(power_factor_field, copy.pf);
  set(unit_value, copy.unit);
  write(power_field, copy.power);
  set(material_value, copy.material);
  set(insulation_value, copy.insulation);
  set(core_type_value, copy.core_type);
  set(formation_value, copy.formation);
  if (copy.size) {
    update_csa_options();
    size_value.set(*copy.size);
  }
  write(runs_field, copy.runs);
  write(mv_amp_field, copy.mv_amp);
  write(length_field, copy.length);
  if (!copy.complete()) return;
  toggle_formation_state();
  set_editing(true);
}

QLineEdit* input_panel::field_of(QString calc::form_values::*text) const {
  using calc::form_values;
  if (text == &form_values::voltage) return voltage_field;
  if (text == &form_values::power) return power_field;
  if (text == &form_values::power_factor) return power_factor_field;
  if (text == &form_values::length) return length_field;
  if (text == &form_values::runs) return runs_field;
  return nullptr;
}

void input_panel::set_missing(QLineEdit& field, bool missing) {
  if (field.property("missing").toBool() == missing) return;
  field.setProperty("missing", missing);
  // The style sheet's [missing="true"] rule is matched again.
  field.style()->unpolish(&field);
  field.style()->polish(&field);
  field.update();
}

void input_panel::mark_missing_fields() {
  QLineEdit* first = nullptr;
  for (QString calc::form_values::*text : calc::required_texts) {
    QLineEdit* field = field_of(text);
    if (!field->text().isEmpty()) continue;
    set_missing(*field, true);
    if (!first) first = field;
  }
  if (first) first->setFocus(Qt::OtherFocusReason);
}

void input_panel::set_editing(bool editing) {
  add_btn->setText(editing ? caption_editing : caption_normal);
  add_btn->setProperty("editing", editing);
  add_btn->style()->unpolish(add_btn);
  add_btn->style()->polish(add_btn);
  add_btn->update();
}

}  // namespace panel
