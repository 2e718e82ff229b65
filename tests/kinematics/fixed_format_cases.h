// Families of doubles that stress a fixed-point formatter against printf, shared by the
// equivalence test and its long run in bench/: any bit pattern, the range the report
// uses, exact ties of the last decimal, the doubles around each decimal boundary, and
// the special values.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kinematics/fixed_format.h"

namespace gudgeon::testing_support {

// Any 64-bit pattern: mostly huge or tiny values, NaNs among them.
inline double any_bit_pattern(std::mt19937_64& rng) {
  return std::bit_cast<double>(rng());
}

// Either sign, magnitudes from 2^-30 to 2^54: rows of real reports, and both sides of
// the limit of exact integer arithmetic at 2^53.
inline double report_range(std::mt19937_64& rng) {
  const std::uint64_t sign = rng() & (std::uint64_t{1} << 63);
  const std::uint64_t biased = 1023 - 30 + rng() % 85;
  const std::uint64_t fraction = rng() & ((std::uint64_t{1} << 52) - 1);
  return std::bit_cast<double>(sign | biased << 52 | fraction);
}

// An exact tie of the last of `decimals` decimals: value * 10^d = n + 1/2 holds for a
// double only at the odd multiples of 2^-(d+1). `magnitude_bits` bounds the multiple.
inline double exact_tie(std::mt19937_64& rng, int decimals, int magnitude_bits) {
  const std::uint64_t odd = (rng() >> (64 - magnitude_bits)) | 1;
  const double tie = std::ldexp(static_cast<double>(odd), -(decimals + 1));
  return (rng() & 1) ? -tie : tie;
}

// The double nearest (n + 1/2) / 10^d, a few units in the last place either way.
inline double near_boundary(std::mt19937_64& rng, int decimals, int magnitude_bits) {
  const auto n = static_cast<double>(rng() >> (64 - magnitude_bits));
  double value = (2 * n + 1) / (2 * std::pow(10.0, decimals));
  const int ulps = static_cast<int>(rng() % 7) - 3;
  for (int i = 0; i < ulps; ++i)
    value = std::nextafter(value, HUGE_VAL);
  for (int i = 0; i > ulps; --i)
    value = std::nextafter(value, -HUGE_VAL);
  return (rng() & 1) ? -value : value;
}

// Zeros, subnormals, the normal limits, the 2^53 limit, infinities and NaNs, both signs.
inline std::vector<double> special_values() {
  const double limit = 0x1p53;
  const std::vector<double> magnitudes = {0.0,
                                          std::numeric_limits<double>::denorm_min(),
                                          DBL_MIN - std::numeric_limits<double>::denorm_min(),
                                          DBL_MIN,
                                          0.0004999999999999999,
                                          0.0005,
                                          0.00005,
                                          0.0625,
                                          0.03125,
                                          0.9995,
                                          9999.9995,
                                          std::nextafter(limit, 0.0),
                                          limit,
                                          std::nextafter(limit, HUGE_VAL),
                                          1e300,
                                          DBL_MAX,
                                          HUGE_VAL,
                                          std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> values;
  for (const double m : magnitudes) {
    values.push_back(m);
    values.push_back(-m);
  }
  return values;
}

// The two formats of the report.
struct FixedFormat {
  int width;
  int decimals;
  const char* printf_format;
};
inline constexpr FixedFormat report_formats[] = {{9, 3, "%9.3lf"}, {0, 4, "%.4lf"}};

// Empty when format_fixed writes what printf writes; otherwise both texts and the bits.
inline std::string mismatch(double value, const FixedFormat& format) {
  char expected[fixed_text_capacity];
  char got[fixed_text_capacity];
  const int expected_length = std::snprintf(expected, sizeof expected, format.printf_format, value);
  const std::size_t got_length = format_fixed(value, format.width, format.decimals, got);
  const std::string want(expected, static_cast<std::size_t>(expected_length));
  const std::string have(got, got_length);
  if (want == have)
    return {};
  char bits[40];
  std::snprintf(bits, sizeof bits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return std::string(format.printf_format) + " of " + bits + ": printf \"" + want +
         "\", format_fixed \"" + have + "\"";
}

}  // namespace gudgeon::testing_support
