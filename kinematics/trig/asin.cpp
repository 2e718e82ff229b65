#include "kinematics/trig/asin.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "kinematics/trig/sin_cos_exact.h"
#include "kinematics/trig/sin_cos_fast.h"

namespace gudgeon {
namespace trig_detail {
namespace {

constexpr double half_pi_hi = 0x1.921fb54442d18p+0;  // the double nearest pi/2, below it

// asin z = sum of (2k)! / (4^k k!^2 (2k + 1)) z^(2k+1), for 0 <= z <= 1/2: twenty terms
// leave out less than 2^-46 of the value. Only a first guess, which the fast path corrects
// and bounds, so its own error needs no proof.
constexpr int guess_terms = 20;

constexpr auto series_coefficients = [] {
  std::array<double, guess_terms> c{};
  double coefficient = 1.0;
  for (int k = 0; k < guess_terms; ++k) {
    c[static_cast<std::size_t>(k)] = coefficient / (2 * k + 1);
    coefficient *= (2.0 * k + 1) / (2.0 * k + 2);
  }
  return c;
}();

double series_guess(double z) {
  const double u = z * z;
  double sum = 0.0;
  for (std::size_t k = guess_terms; k-- > 0;)
    sum = sum * u + series_coefficients[k];
  return z * sum;
}

double guess(double a) {
  if (a <= 0.5)
    return series_guess(a);
  // asin a = pi/2 - 2 asin sqrt((1 - a) / 2); 1 - a is exact.
  return half_pi_hi - 2.0 * series_guess(std::sqrt((1.0 - a) * 0.5));
}

double next_up(double y) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) + 1);
}
double next_down(double y) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) - 1);
}

// One Newton-like step from the guess y0, with a bound: with S + C i the fast estimate of
// e^(i y0), rho = (a - S) / C and T = S / C, the exact y0 + delta satisfies
// sin delta - T (1 - cos delta) = rho exactly (S, C, rho exact), so
// delta = rho + T rho^2 / 2 + rho^3 (T^2 / 2 + 1/6) + ..., the rest far smaller while
// |rho| <= 2^-30 and |T rho| <= 2^-20. The bound takes the cubic term twice over and adds
// the errors of S, C and the double operations; 1.01 covers the bound's own roundings.
std::optional<AsinEstimate> fast_asin(double a, double y0) {
  if (!(y0 >= 0x1p-27 && y0 <= half_pi_hi))
    return std::nullopt;
  const FastEstimate e = fast_sin_cos(y0);
  const double c = e.cosine.hi;
  if (!(c >= 0x1p-28))
    return std::nullopt;
  const DoubleDouble d = two_sum(a, -e.sine.hi);
  const double r = d.hi + (d.lo - e.sine.lo);
  const double rho = r / c;
  const double t = e.sine.hi / c;
  const double magnitude = std::fabs(rho);
  if (!(magnitude <= 0x1p-30 && t * magnitude <= 0x1p-20))
    return std::nullopt;
  const double quadratic = 0.5 * t * rho * rho;
  const DoubleDouble y = fast_two_sum(y0, rho + quadratic);
  const double error = 1.01 * ((e.sine_error + 0x1p-104 * a + 0x1p-53 * std::fabs(r)) / c +
                               magnitude * (e.cosine_error / c + 0x1p-50) +
                               2.0 * magnitude * magnitude * magnitude * (t * t + 1.0) +
                               0x1p-50 * std::fabs(quadratic));
  return AsinEstimate{y, error};
}

}  // namespace

std::optional<AsinEstimate> asin_estimate(double a) {
  return fast_asin(a, guess(a));
}

// asin is increasing on [-1, 1]: the nearest double to asin a is y when the sines of the
// midpoints around y bracket a. sin of a midpoint never equals a, so each comparison ends.
double exact_asin(double a, double y) {
  if (!(y <= half_pi_hi))
    y = half_pi_hi;
  if (!(y >= 0x1p-27))
    y = 0x1p-27;
  for (;;) {
    const double up = next_up(y);
    // Past pi/2 the midpoint above the largest candidate is beyond every arcsine.
    if (y < half_pi_hi && sine_against(y, 0.5 * (up - y), a) < 0) {
      y = up;
      continue;
    }
    const double down = next_down(y);
    if (sine_against(y, -0.5 * (y - down), a) > 0) {
      y = down;
      continue;
    }
    return y;
  }
}

}  // namespace trig_detail

double correct_asin(double x) {
  using namespace trig_detail;
  const double a = std::fabs(x);
  if (!(a <= 1.0))
    return std::numeric_limits<double>::quiet_NaN();
  // Below 2^-26, asin a - a = a^3 / 6 (1 + ...) is less than half the gap above a.
  if (a < 0x1p-26)
    return x;
  double y;
  if (a == 1.0) {
    y = half_pi_hi;  // pi/2 is 6.1e-17 above it, within the half gap of 1.1e-16
  } else {
    const double first = guess(a);
    const std::optional<AsinEstimate> e = fast_asin(a, first);
    const std::optional<double> fast = e ? certain_rounding(e->value, e->error) : std::nullopt;
    y = fast ? *fast : exact_asin(a, e ? e->value.hi : first);
  }
  return x < 0.0 ? -y : y;
}

}  // namespace gudgeon
