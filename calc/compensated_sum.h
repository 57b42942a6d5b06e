#pragma once
// Neumaier's compensated sum: exact enough that per-cent cells adding up to
// exactly 5 do not come out one unit in the last place above it. The totals
// line and the drop along the network both add their cells with it.

#include <cmath>

namespace calc {

class compensated_sum {
 public:
  // Adds one value; the first value starts the sum.
  void add(double x) {
    if (first_) {
      s_ = x;
      first_ = false;
      return;
    }
    const double t = s_ + x;
    if (std::fabs(s_) >= std::fabs(x)) {
      c_ += (s_ - t) + x;
    } else {
      c_ += (x - t) + s_;
    }
    s_ = t;
  }
  // The sum so far; 0 before any value. A copy carries the running state, so
  // a sum along a path can be continued from the sum at its feeding point.
  double total() const {
    if (first_) return 0;
    return (c_ != 0 && std::isfinite(c_)) ? s_ + c_ : s_;
  }

 private:
  double s_ = 0;
  double c_ = 0;
  bool first_ = true;
};

}  // namespace calc
