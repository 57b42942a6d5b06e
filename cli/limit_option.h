#pragma once
// The drop limit that `network` and `size` take: --limit PCT, 5 when left out.

#include "cli/command_line.h"
#include "common/result.h"

namespace cli {

inline constexpr double default_limit_percent = 5;

// The --limit option for a command's parser.
const option& limit_option();

// The value of --limit, held to the rule of the panel's numeric fields (a
// number of at least 0); the failure is a usage error's text.
result<double, QString> limit_value(const command_line& line);

// Any other per-cent option read the same way ("upstream"), with its default.
result<double, QString> percent_value(const command_line& line, const QString& name,
                                      double fallback);

}  // namespace cli
