#include "calc/axis_ticks.h"

#include <cmath>

#include "calc/number.h"

namespace calc {

double tick_step(double range, int parts) {
  if (!(range > 0) || !std::isfinite(range)) return 1;
  const double raw = range / parts;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

QString tick_text(double value, double step) {
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  return fixed_text(value, decimals);
}

}  // namespace calc
