// The slow path of sin_cos: the Taylor series summed in fixed point on 32-bit words, with
// a bound on its error, at a precision that doubles until the bound decides the rounding.
// Arguments beyond 4 are reduced modulo 2 pi exactly enough, with pi from Machin's formula
// worked to as many bits as the argument's size needs. Also makes the fast path's table,
// and reduces arguments past 4 quickly for the fast path.
#pragma once

#include "kinematics/trig/double_double.h"
#include "kinematics/trig/sin_cos.h"

namespace gudgeon::trig_detail {

// Each the double nearest the exact value, for any finite x.
SinCos exact_sin_cos(double x);

// hi is the double nearest the exact value, lo the double nearest what hi leaves.
struct ExactPair {
  DoubleDouble sine;
  DoubleDouble cosine;
};
ExactPair exact_sin_cos_pair(double x);

// a > 4 (finite) modulo 2 pi, then modulo pi: sin a and cos a are those of `angle`, negated
// both when `flipped`. The angle, in [0, pi], is within 2^-100 of the exact remainder.
struct ReducedArgument {
  DoubleDouble angle;
  bool flipped = false;
};
ReducedArgument reduce_argument(double a);

}  // namespace gudgeon::trig_detail

namespace gudgeon::trig_detail {

// The sign of sin(a + b) - x (-1, 0 or 1), for a + b in (0, 4], a at least 2^-60, |b| and
// x at least 2^-150: the series at a precision that doubles until it decides. Where a + b
// is not zero, sin(a + b) is transcendental and never equals a double, so only the bound
// on the precision (never reached by any known argument) can leave 0.
int sine_against(double a, double b, double x);

}  // namespace gudgeon::trig_detail
