#include "cli/limit_option.h"

#include "calc/number.h"

namespace cli {

const option& limit_option() {
  static const option limit{{QStringLiteral("limit")},
                            QStringLiteral("PCT"),
                            QStringLiteral("the drop limit in % (default 5)")};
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

result<double, QString> limit_value(const command_line& line) {
  return percent_value(line, limit_option().names.front(), default_limit_percent);
}

}  // namespace cli
