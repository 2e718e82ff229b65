#include "prompt/value_conversion.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace gudgeon {
namespace {

// White space as the C locale's isspace sees it, without its undefined negative chars.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::uint32_t low_bits_toward_zero(double value, int bits) {
  assert(bits == 8 || bits == 16 || bits == 32);
  // No double may reach an out-of-range conversion to an integer; NaN and
  // the infinities have no whole part and give 0.
  if (!std::isfinite(value)) {
    return 0;
  }
  const double modulus = std::ldexp(1.0, bits);
  // fmod is exact, and so is adding the modulus to a negative whole remainder; the result
  // lies in [0, 2^bits) and converts without leaving the range.
  double remainder = std::fmod(std::trunc(value), modulus);
  if (remainder < 0.0) {
    remainder += modulus;
  }
  return static_cast<std::uint32_t>(remainder);
}

std::optional<std::uint32_t> scan_integer(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_space(text[at])) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at >= text.size() || !is_digit(text[at])) {
    return std::nullopt;
  }
  // Unsigned arithmetic wraps, which is exactly the reduction modulo 2^32 wanted.
  std::uint32_t magnitude = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    magnitude = magnitude * 10u + static_cast<std::uint32_t>(text[at] - '0');
  }
  return negative ? 0u - magnitude : magnitude;
}

// strtod and strtof accept the grammar of the "%f" input conversions (sign, digits,
// exponent, hexadecimal, inf, nan) and, unlike the scanning functions, are defined for
// values out of range. The program never leaves the C locale, so "." is the decimal point.
std::optional<double> scan_double(std::string_view text) {
  const std::string terminated(text);
  char* end = nullptr;
  const double value = std::strtod(terminated.c_str(), &end);
  if (end == terminated.c_str()) {
    return std::nullopt;
  }
  return value;
}

std::optional<float> scan_float(std::string_view text) {
  const std::string terminated(text);
  char* end = nullptr;
  const float value = std::strtof(terminated.c_str(), &end);
  if (end == terminated.c_str()) {
    return std::nullopt;
  }
  return value;
}

float nearest_float(double value) {
  constexpr double largest = FLT_MAX;
  if (!std::isfinite(value) || std::fabs(value) <= largest) {
    return static_cast<float>(value);
  }
  // Converting a finite double beyond the float range is undefined, so round by hand: up
  // to half a unit (2^103) above FLT_MAX rounds down to it, the tie and beyond to infinity.
  const double halfway = largest + std::ldexp(1.0, 103);
  const float magnitude =
      std::fabs(value) < halfway ? FLT_MAX : std::numeric_limits<float>::infinity();
  return std::signbit(value) ? -magnitude : magnitude;
}

}  // namespace gudgeon
