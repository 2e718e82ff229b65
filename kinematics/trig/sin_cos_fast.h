// The fast path of sin_cos for 2^-27 <= a <= 4: a table of sin and cos at multiples of
// 1/256 as double-doubles, the Taylor series of the small remainder, and the sums in
// double-double arithmetic, with a proven bound on the error of the result.
#pragma once

#include <optional>

#include "kinematics/trig/double_double.h"

namespace gudgeon::trig_detail {

inline constexpr int table_per_unit = 256;  // rows a radian
inline constexpr int table_rows = 4 * table_per_unit + 1;

struct TableRow {
  DoubleDouble sine;
  DoubleDouble cosine;
};
// Row j holds sin(j / 256) and cos(j / 256), each hi the nearest double and lo the double
// nearest what remains (exact_sin_cos_pair makes them; tools/sin_cos_table writes them).
extern const TableRow sin_cos_table[table_rows];

struct FastEstimate {
  DoubleDouble sine;
  DoubleDouble cosine;
  double sine_error;  // bounds on |estimate - exact value|
  double cosine_error;
};
FastEstimate fast_sin_cos(double a);

// Near pi/2 (k = 1) and pi (k = 2), where cos and sin pass through zero and an absolute
// bound cannot decide: sin(k pi/2 - a), which is cos a and sin a there, with a bound
// relative to it. For |a - k pi/2| <= 2^-11.
struct SmallEstimate {
  DoubleDouble value;
  double error;
};
SmallEstimate sine_of_distance(int k, double a);

// The double nearest every value within `error` of v, if they all have the same one.
std::optional<double> certain_rounding(DoubleDouble v, double error);

}  // namespace gudgeon::trig_detail
