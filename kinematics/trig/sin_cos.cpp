#include "kinematics/trig/sin_cos.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kinematics/trig/sin_cos_exact.h"
#include "kinematics/trig/sin_cos_fast.h"

namespace gudgeon::trig_detail {

const TableRow sin_cos_table[table_rows] = {
#include "kinematics/trig/sin_cos_table.inc"
};

namespace {

// 1/6 as a double-double: 1/6 - hi is 2^-54 of it, so lo repeats hi's digits.
constexpr DoubleDouble sixth{0x1.5555555555555p-3, 0x1.5555555555555p-57};

// Error bounds. With |t| <= 2^-9 and u = t^2 <= 2^-18, the cosine's tail u^2 (1/24 - ...)
// is below 2^-40.5 and evaluated in plain double to within 6 * 2^-53 of itself: 2^-90.8.
// Every other part (the table's 2^-107 a value, the double-double operations' 2^-102 of
// values below 2^-7, the final sums' 2^-103, the series left out, below 2^-120) adds less
// than 2^-96. 2^-88 has a margin of six; the tests measure the estimate against MPFR.
constexpr double absolute_error = 0x1p-88;
// Near 0 (row 0) the sine is t + t^3 (-1/6 + ...) and every error scales with t.
constexpr double relative_error_row0 = 0x1p-90;

// Near the zeros: within 2^-90 of the sine of a small t, as on row 0, and 2^-104 more
// from the low part of the distance and from pi/2's words (2^-163 short of pi/2).
constexpr double relative_error_near_zero = 0x1p-89;
constexpr double half_pi[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                               -0x1.f1976b7ed8fbcp-110};

// lo + margin < limit, exactly.
bool below(double lo, double margin, double limit) {
  const DoubleDouble s = two_sum(lo, margin);
  return s.hi < limit || (s.hi == limit && s.lo < 0.0);
}

}  // namespace

FastEstimate fast_sin_cos(double a) {
  // The nearest row, with no libm call; y - j is exact. Not a + 0.5 truncated: that can
  // carry to the next row and leave a t just past 2^-9, which a double cannot hold exactly.
  const double y = a * table_per_unit;
  int j = static_cast<int>(y);
  if (y - j > 0.5)
    ++j;
  // Exact: a and j / 256 are within 2^-9 and both multiples of a's ulp or of 2^-8.
  const double t = a - j * (1.0 / table_per_unit);
  const DoubleDouble u = two_prod(t, t);
  const double uh = u.hi;

  // cos t - 1 = -u/2 + u^2 (1/24 - u/720 + u^2/40320 - u^3/3628800); next term below 2^-121.
  const double cos_tail =
      uh * uh * (1.0 / 24 - uh * (1.0 / 720 - uh * (1.0 / 40320 - uh * (1.0 / 3628800))));
  const DoubleDouble cos_minus_one = add({-0.5 * u.hi, -0.5 * u.lo}, {cos_tail, 0.0});

  // sin t = t - t u/6 + t u^2 (1/120 - u/5040 + u^2/362880 - u^3/39916800); next below 2^-140.
  const double sin_tail =
      t * uh * uh * (1.0 / 120 - uh * (1.0 / 5040 - uh * (1.0 / 362880 - uh * (1.0 / 39916800))));
  const DoubleDouble cubic = mul(mul(u, t), sixth);
  const DoubleDouble sin_t = add(add({t, 0.0}, negate(cubic)), {sin_tail, 0.0});

  // sin(x_j + t) = S + (S (cos t - 1) + C sin t), cos(x_j + t) = C + (C (cos t - 1) - S sin t).
  const TableRow& row = sin_cos_table[j];
  FastEstimate e;
  e.sine = add(row.sine, add(mul(row.sine, cos_minus_one), mul(row.cosine, sin_t)));
  e.cosine = add(row.cosine, add(mul(row.cosine, cos_minus_one), negate(mul(row.sine, sin_t))));
  e.sine_error = j == 0 ? relative_error_row0 * t : absolute_error;
  e.cosine_error = absolute_error;
  return e;
}

SmallEstimate sine_of_distance(int k, double a) {
  // k pi/2 - a: the first difference is exact (a is within a factor 2 of k times the word).
  const DoubleDouble s = two_sum(k * half_pi[0] - a, k * half_pi[1]);
  const DoubleDouble d = fast_two_sum(s.hi, s.lo + k * half_pi[2]);
  const double t = d.hi;
  const DoubleDouble u = two_prod(t, t);
  const double uh = u.hi;
  const double sin_tail =
      t * uh * uh * (1.0 / 120 - uh * (1.0 / 5040 - uh * (1.0 / 362880 - uh * (1.0 / 39916800))));
  const DoubleDouble cubic = mul(mul(u, t), sixth);
  DoubleDouble sine = add(add({t, 0.0}, negate(cubic)), {sin_tail, 0.0});
  // sin(t + lo) = sin t + lo cos t; lo^2 is below 2^-106 t^2.
  sine = add(sine, {d.lo * (1.0 - 0.5 * uh), 0.0});
  return {sine, relative_error_near_zero * std::fabs(t)};
}

std::optional<double> certain_rounding(DoubleDouble v, double error) {
  if (v.hi == 0.0 || !std::isfinite(v.hi))
    return std::nullopt;
  const double magnitude = std::fabs(v.hi);
  const double lo = v.hi > 0.0 ? v.lo : -v.lo;
  // Half the gaps to the neighbouring doubles: the values that round to `magnitude` are
  // those strictly between magnitude - below_half and magnitude + above_half.
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const double above_half = 0.5 * (std::bit_cast<double>(bits + 1) - magnitude);
  const double below_half = 0.5 * (magnitude - std::bit_cast<double>(bits - 1));
  if (below(lo, error, above_half) && below(-lo, error, below_half))
    return v.hi;
  return std::nullopt;
}

}  // namespace gudgeon::trig_detail

namespace gudgeon {

SinCos sin_cos(double x) {
  using namespace trig_detail;
  const double a = std::fabs(x);
  if (!(a <= 4.0)) {
    if (!std::isfinite(x))
      return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    // Reduced to r = hi + lo in [0, pi] within 2^-100: sin r = sin hi + lo cos hi and
    // cos r = cos hi - lo sin hi, leaving out lo^2 / 2 < 2^-104 and roundings below 2^-103.
    const ReducedArgument r = reduce_argument(a);
    if (r.angle.hi >= 0x1p-27) {
      const FastEstimate e = fast_sin_cos(r.angle.hi);
      const DoubleDouble sine = add(e.sine, {r.angle.lo * e.cosine.hi, 0.0});
      const DoubleDouble cosine = add(e.cosine, {-r.angle.lo * e.sine.hi, 0.0});
      const std::optional<double> s = certain_rounding(sine, e.sine_error + 0x1p-98);
      const std::optional<double> c = certain_rounding(cosine, e.cosine_error + 0x1p-98);
      if (s && c) {
        const bool negative = (x < 0.0) != r.flipped;
        return {negative ? -*s : *s, r.flipped ? -*c : *c};
      }
    }
    return exact_sin_cos(x);
  }
  if (a < 0x1p-27)
    return {x, 1.0};  // see exact_sin_cos
  const FastEstimate e = fast_sin_cos(a);
  std::optional<double> sine = certain_rounding(e.sine, e.sine_error);
  std::optional<double> cosine = certain_rounding(e.cosine, e.cosine_error);
  // The sweep's 90 and 180 degrees land here: a small result needs a relative bound.
  if (!cosine && std::fabs(a - half_pi[0]) <= 0x1p-11) {
    const SmallEstimate s = sine_of_distance(1, a);
    cosine = certain_rounding(s.value, s.error);
  }
  if (!sine && std::fabs(a - 2 * half_pi[0]) <= 0x1p-11) {
    const SmallEstimate s = sine_of_distance(2, a);
    sine = certain_rounding(s.value, s.error);
  }
  if (!sine || !cosine)
    return exact_sin_cos(x);
  return {x < 0.0 ? -*sine : *sine, *cosine};
}

}  // namespace gudgeon
