#include "cli/limit_option.h"

#include "calc/number.h"

namespace cli {

const option& limit_option() {
  static const option limit{
      {QStringLiteral("limit")},
      QStringLiteral("PCT"),
      QStringLiteral("the project's own drop limit in %, for every point (default: each\n"
                     "point's limit by IEC 60364-5-52 Annex G: 3 % lighting, 5 % other\n"
                     "uses from a public low-voltage supply, 6 % and 8 % from a private one,\n"
                     "+0.005 % per metre of route beyond 100 m, at most +0.5 %)")};
  return limit;
}

result<double, QString> percent_value(const command_line& line, const QString& name,
                                      double fallback) {
  if (!line.is_set(name)) return fallback;
  const QString text = line.value(name);
  const auto value = calc::parse_number(text);
  if (!value || !calc::validate_numbers(text)) {
    return failed{QStringLiteral("option --%1: \"%2\" is not a per-cent figure of at least 0")
                      .arg(name, text)};
  }
  return *value;
}

result<std::optional<double>, QString> own_limit_value(const command_line& line) {
  const QString& name = limit_option().names.front();
  if (!line.is_set(name)) return std::optional<double>{};
  auto value = percent_value(line, name, 0);
  if (!value) return failed{value.error()};
  return std::optional<double>{*value};
}

}  // namespace cli
