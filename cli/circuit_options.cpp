#include "cli/circuit_options.h"

#include <initializer_list>
#include <utility>

#include "cli/stage_options.h"

namespace cli {
namespace {

const QString load_type_name = QStringLiteral("load-type");
const QString supply_name = QStringLiteral("supply");

// A choice as a command line writes it: its key, or its text, in any letter case.
template <class choice>
std::optional<choice> choice_of(const QString& given,
                                std::initializer_list<std::pair<const char*, choice>> keys,
                                QString (*text_of)(choice)) {
  const QString value = given.trimmed();
  for (const auto& [key, c] : keys) {
    if (value.compare(QLatin1StringView(key), Qt::CaseInsensitive) == 0 ||
        value.compare(text_of(c), Qt::CaseInsensitive) == 0)
      return c;
  }
  return std::nullopt;
}

}  // namespace

std::vector<option> circuit_options(circuit_source from) {
  const bool adding = from == circuit_source::project_file;
  return {
      {{load_type_name},
       QStringLiteral("TYPE"),
       QStringLiteral("what the stage's load is used for: \"lighting\" or \"other-uses\"\n") +
           (adding
                ? QStringLiteral("(default: \"other-uses\", kept as a stage without a load type)")
                : QStringLiteral("(default: \"other-uses\"; with FILE: the row's)")) +
           QStringLiteral("; it chooses\nthe limit at the stage's To point")},
      {{supply_name},
       QStringLiteral("KIND"),
       QStringLiteral("where the installation takes its power from: \"public\" (a public\n"
                      "low-voltage supply) or \"private\"\n(") +
           (adding ? QStringLiteral("default: the file's supply, \"public\" in a new file; "
                                    "a supply given\nis saved with the project")
                   : QStringLiteral("default: \"public\"; with FILE: the project's")) +
           QStringLiteral(")")},
  };
}

result<circuit_choices, QString> circuit_values(const command_line& line) {
  circuit_choices out;
  if (line.is_set(load_type_name)) {
    out.load = choice_of<calc::load_type>(
        line.value(load_type_name),
        {{"lighting", calc::load_type::lighting}, {"other-uses", calc::load_type::other_uses}},
        calc::load_type_text);
    if (!out.load) {
      return failed{
          QStringLiteral("option --%1: \"%2\" is not %3")
              .arg(load_type_name, line.value(load_type_name),
                   choices_text({QStringLiteral("lighting"), QStringLiteral("other-uses")}))};
    }
  }
  if (line.is_set(supply_name)) {
    out.supply = choice_of<calc::supply>(
        line.value(supply_name),
        {{"public", calc::supply::public_low_voltage}, {"private", calc::supply::private_supply}},
        calc::supply_text);
    if (!out.supply) {
      return failed{QStringLiteral("option --%1: \"%2\" is not %3")
                        .arg(supply_name, line.value(supply_name),
                             choices_text({QStringLiteral("public"), QStringLiteral("private")}))};
    }
  }
  return out;
}

}  // namespace cli
