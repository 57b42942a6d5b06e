#pragma once
// The circuit options that `size` and `add` share: --load-type and --supply,
// which choose the drop limit at the stage's To point (calc/drop_limit.h).

#include <optional>
#include <vector>

#include "calc/stage_extras.h"
#include "calc/supply.h"
#include "cli/command_line.h"
#include "common/result.h"

namespace cli {

// Where a circuit option left out takes its value from, as the help says.
enum class circuit_source {
  stage,         // `size`: other uses and a public supply; with FILE the row's and the project's
  project_file,  // `add`: a stage without a load type of its own; the file's supply
};

// The options --load-type and --supply, for a command's parser beside its own.
std::vector<option> circuit_options(circuit_source from);

// The circuit options given; each left out is none.
struct circuit_choices {
  std::optional<calc::load_type> load;
  std::optional<calc::supply> supply;
};

// The values of the circuit options: "lighting" or "other-uses", "public" or
// "private" (also the window's texts, "Other uses", "Private supply", ...), in
// any letter case. The failure is a usage error's text naming the option and
// its values.
result<circuit_choices, QString> circuit_values(const command_line& line);

}  // namespace cli
