#include "kinematics/fixed_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gudgeon {
namespace {

// Below 2^53 every double's scaled value m * 10^d * 2^e fits the integer types used here,
// so the rounding is exact; above it the doubles are integers with many digits, which
// the C library prints at no cost to the report's rows.
constexpr double exact_limit = 0x1p53;

// Bytes of one field's copy; wider fields go to the C library.
constexpr std::size_t copy_bytes = 32;

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// |value| * 10^decimals rounded to an integer, ties to even, for a finite |value| below
// exact_limit. The significand times 10^4 stays below 2^67, hence 128 bits.
template <typename Wide>
Wide scaled_magnitude(double value, unsigned scale) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // of the lowest significand bit; subnormals keep it
  if (biased != 0) {
    significand |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  const Wide product = static_cast<Wide>(significand) * scale;
  if (exponent >= 0)
    return product << exponent;  // an integer below 2^53, times the scale
  const int shift = -exponent;
  if (shift >= static_cast<int>(8 * sizeof(Wide)))
    return 0;  // below half a unit of the last decimal: product < 2^67 <= 2^(shift-1)
  const Wide quotient = product >> shift;
  const Wide remainder = product - (quotient << shift);
  const Wide half = Wide{1} << (shift - 1);
  const bool up = remainder > half || (remainder == half && (quotient & 1) != 0);
  return quotient + (up ? 1 : 0);
}

// The digits of `number` ending just before `end`; returns where they start.
template <typename Wide>
char* write_digits(Wide number, char* end) {
  while (number >= 100) {
    const auto pair = static_cast<unsigned>(number % 100);
    number /= 100;
    end -= 2;
    std::memcpy(end, digit_pairs + 2 * pair, 2);
  }
  if (number >= 10) {
    end -= 2;
    std::memcpy(end, digit_pairs + 2 * static_cast<unsigned>(number), 2);
  } else {
    *--end = static_cast<char>('0' + static_cast<unsigned>(number));
  }
  return end;
}

template <typename Wide>
std::size_t format_exact(double value, int width, int decimals, unsigned scale, char* out) {
  Wide scaled = scaled_magnitude<Wide>(value, scale);
  // Built backwards from the last decimal on a field of spaces, then copied in one fixed
  // block: 32 bytes hold 2^67's 21 digits with sign, point and decimals, and the padding.
  char text[2 * copy_bytes];
  std::memset(text, ' ', sizeof text);
  char* const end = text + copy_bytes;
  char* start = end;
  for (int i = 0; i < decimals; ++i) {
    *--start = static_cast<char>('0' + static_cast<unsigned>(scaled % 10));
    scaled /= 10;
  }
  *--start = '.';
  start = write_digits(scaled, start);
  if (std::signbit(value))
    *--start = '-';
  const auto length =
      std::max(static_cast<std::size_t>(end - start), static_cast<std::size_t>(width));
  std::memcpy(out, end - length, copy_bytes);
  return length;
}

}  // namespace

std::size_t format_fixed(double value, int width, int decimals, char* out) {
  assert(decimals == 3 || decimals == 4);
  assert(width >= 0);
  const double magnitude = value < 0 ? -value : value;
  if (magnitude < exact_limit &&
      width <= static_cast<int>(copy_bytes)) {  // false for NaN and infinities
    if (decimals == 3)
      return format_exact<std::uint64_t>(value, width, 3, 1000, out);
    return format_exact<unsigned __int128>(value, width, 4, 10000, out);
  }
  char text[fixed_text_capacity];
  const int length = std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  assert(length > 0 && static_cast<std::size_t>(length) < sizeof text);
  std::memcpy(out, text, static_cast<std::size_t>(length));
  return static_cast<std::size_t>(length);
}

}  // namespace gudgeon
