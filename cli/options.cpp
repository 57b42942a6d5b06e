#include <QHash>

#include "calc/cable_table.h"
#include "calc/number.h"
#include "cli/commands.h"

namespace cli {
namespace {

enum class field_kind { text, number, choice };

struct option_info {
  const char* name;
  field_kind kind;
  QString calc::form_values::*field;
  const char* help;
};

const option_info stage_option_infos[] = {
    {"--from", field_kind::text, &calc::form_values::from, "where the stage begins (free text)"},
    {"--to", field_kind::text, &calc::form_values::to, "where the stage ends (free text)"},
    {"--phase", field_kind::choice, &calc::form_values::phase,
     "\"3-Phase\" (default) or \"1-Phase\""},
    {"--voltage", field_kind::number, &calc::form_values::voltage,
     "system voltage in V (default 400)"},
    {"--unit", field_kind::choice, &calc::form_values::unit, "\"kW\" (default) or \"kVA\""},
    {"--power", field_kind::number, &calc::form_values::power,
     "load power in kW or kVA (required)"},
    {"--pf", field_kind::number, &calc::form_values::power_factor, "power factor (default 0.8)"},
    {"--material", field_kind::choice, &calc::form_values::material,
     "\"Copper\" (default) or \"Aluminium\""},
    {"--core", field_kind::choice, &calc::form_values::core_type,
     "\"Multi-Core\" (default) or \"Single-Core\""},
    {"--insulation", field_kind::choice, &calc::form_values::insulation,
     "\"XLPE\" (default) or \"PVC\""},
    {"--formation", field_kind::choice, &calc::form_values::formation,
     "\"Flat\" (default) or \"Trefoil\"; counts for single-core cable"},
    {"--size", field_kind::choice, &calc::form_values::size,
     "cross-section in mm2 (default: the first size of the core type and material)"},
    {"--mv-amp", field_kind::number, &calc::form_values::mv_amp,
     "mV/A/m figure (default: the cable table's figure for the chosen cable)"},
    {"--length", field_kind::number, &calc::form_values::length,
     "cable length in m; the whole loop for single-phase loads (default 50)"},
    {"--runs", field_kind::number, &calc::form_values::runs, "number of parallel runs (default 1)"},
};

}  // namespace

QString stage_options_help() {
  QString out;
  for (const option_info& o : stage_option_infos) {
    out += QStringLiteral("  %1 VALUE").arg(QString::fromLatin1(o.name)).leftJustified(22);
    out += QString::fromLatin1(o.help) + u'\n';
  }
  return out;
}

result<stage_options, QString> parse_stage_options(const QStringList& args,
                                                   const project::project_context& defaults) {
  stage_options parsed;
  calc::form_values& v = parsed.values;
  // The panel's start-up state; the power field starts empty.
  v.phase = defaults.phase;
  v.unit = defaults.p_unit;
  v.material = defaults.material;
  v.core_type = defaults.core_type;
  v.insulation = defaults.insulation;
  v.formation = defaults.formation;
  v.voltage = QStringLiteral("400");
  v.power_factor = QStringLiteral("0.8");
  v.length = QStringLiteral("50");
  v.runs = QStringLiteral("1");
  bool size_given = false, mv_given = false;

  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const option_info* chosen = nullptr;
    QString value;
    bool inline_value = false;
    for (const option_info& o : stage_option_infos) {
      const QString name = QString::fromLatin1(o.name);
      if (arg == name) {
        chosen = &o;
      } else if (arg.startsWith(name + u'=')) {
        chosen = &o;
        value = arg.mid(name.size() + 1);
        inline_value = true;
      }
      if (chosen) break;
    }
    if (!chosen) {
      parsed.rest << arg;
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        return failed{
            QStringLiteral("option %1 needs a value").arg(QString::fromLatin1(chosen->name))};
      }
      value = args[++i];
    }
    // A numeric option is held to the same rule as typing into the panel.
    if (chosen->kind == field_kind::number && !calc::validate_numbers(value)) {
      return failed{QStringLiteral("option %1: \"%2\" is not a number that the field accepts")
                        .arg(QString::fromLatin1(chosen->name), value)};
    }
    v.*(chosen->field) = value;
    if (chosen->field == &calc::form_values::size) size_given = true;
    if (chosen->field == &calc::form_values::mv_amp) mv_given = true;
  }

  const calc::cable_table db;
  if (!size_given) {
    auto sizes = db.list_csa_options(v.core_type, v.material);
    v.size = sizes && !sizes->isEmpty() ? sizes->front() : QString();
  }
  if (!mv_given) {
    auto mv = db.lookup_mv_amp(v.core_type, v.material, v.insulation, v.formation, v.size);
    v.mv_amp = mv ? calc::number_text(*mv) : QString();
  }
  return parsed;
}

bool asks_for_help(const QStringList& args, const QStringList& value_options) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1StringView("--help") || a == QLatin1StringView("-h")) return true;
    bool takes_value = value_options.contains(a);
    for (const option_info& o : stage_option_infos)
      takes_value = takes_value || a == QLatin1StringView(o.name);
    if (takes_value) ++i;  // its value is not an option
  }
  return false;
}

QString json_string(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += u'"';
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"':
        out += QStringLiteral("\\\"");
        break;
      case '\\':
        out += QStringLiteral("\\\\");
        break;
      case '\b':
        out += QStringLiteral("\\b");
        break;
      case '\f':
        out += QStringLiteral("\\f");
        break;
      case '\n':
        out += QStringLiteral("\\n");
        break;
      case '\r':
        out += QStringLiteral("\\r");
        break;
      case '\t':
        out += QStringLiteral("\\t");
        break;
      default:
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
          out += c;
        }
    }
  }
  out += u'"';
  return out;
}

}  // namespace cli
