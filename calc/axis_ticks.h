#pragma once
// The divisions of a drawn axis, as the drop profile on screen and in the
// design report mark them.

#include <QString>

namespace calc {

// A round step for about `parts` divisions of `range`: 1, 2 or 5 times a
// power of ten; 1 for a range that is not a finite number above 0.
double tick_step(double range, int parts);
// A division's label: `value` with as many decimals as `step` needs.
QString tick_text(double value, double step);

}  // namespace calc
