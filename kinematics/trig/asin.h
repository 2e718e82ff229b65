// Arcsine rounded to the nearest double, the same bits on every machine: plain double
// operations and integer arithmetic only, as sin_cos is. For the CSV's rod angle.
#pragma once

#include <optional>

#include "kinematics/trig/double_double.h"

namespace gudgeon {

// The double nearest asin(x) for x in [-1, 1]; NaN outside it and for NaN; asin(-0) is -0.
double correct_asin(double x);

namespace trig_detail {

// The fast path for 2^-26 <= a < 1: asin a within `error` of `value`, or nullopt where its
// bound does not hold (never seen; the slow path then decides alone).
struct AsinEstimate {
  DoubleDouble value;
  double error;
};
std::optional<AsinEstimate> asin_estimate(double a);

// The slow path: the double nearest asin a for 2^-26 <= a < 1, from any first guess in
// [0, pi/2], walking one double at a time.
double exact_asin(double a, double guess);

}  // namespace trig_detail

}  // namespace gudgeon
