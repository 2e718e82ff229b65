#include "kinematics/extended/soft_extended.h"

#include <bit>
#include <cassert>
#include <utility>

#include "kinematics/extended/wide.h"

namespace gudgeon {
namespace {

constexpr std::uint16_t sign_mask = 0x8000;
constexpr int exponent_bias = SoftExtended::exponent_bias;
constexpr int exponent_all_ones = SoftExtended::exponent_all_ones;
constexpr std::uint64_t integer_bit = SoftExtended::integer_bit;
constexpr std::uint64_t quiet_bit = SoftExtended::quiet_bit;

// What the x87 answers for an invalid operation (inf - inf, 0 * inf): the negative quiet
// NaN with the smallest payload.
constexpr SoftExtended default_nan =
    SoftExtended::from_bits(sign_mask | exponent_all_ones, integer_bit | quiet_bit);

enum class Kind { zero, finite, infinity, nan };

// A finite non-zero value is significand * 2^exponent with the significand's top bit set,
// whatever the encoding (subnormals are normalised here).
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(SoftExtended value) {
  const bool negative = (value.sign_exponent() & sign_mask) != 0;
  const int biased = value.sign_exponent() & exponent_all_ones;
  std::uint64_t significand = value.significand();
  if (biased == exponent_all_ones) {
    const bool infinite = (significand & ~integer_bit) == 0;
    return {infinite ? Kind::infinity : Kind::nan, negative, 0, significand};
  }
  if (significand == 0)
    return {Kind::zero, negative, 0, 0};
  // A subnormal's scale is that of the smallest normal exponent.
  int exponent = (biased == 0 ? 1 : biased) - exponent_bias - 63;
  const int leading = std::countl_zero(significand);
  significand <<= leading;
  exponent -= leading;
  return {Kind::finite, negative, exponent, significand};
}

SoftExtended signed_zero(bool negative) {
  return SoftExtended::from_bits(negative ? sign_mask : 0, 0);
}

SoftExtended signed_infinity(bool negative) {
  return SoftExtended::from_bits((negative ? sign_mask : 0) | exponent_all_ones, integer_bit);
}

SoftExtended quieted(SoftExtended nan) {
  return SoftExtended::from_bits(nan.sign_exponent(), nan.significand() | quiet_bit);
}

// Of two operands of which at least one is a NaN: the larger significand wins, a tie goes
// to the positive one, and the winner comes out quiet. Measured on the x87, in either
// operand order.
SoftExtended propagate_nan(SoftExtended a, Kind a_kind, SoftExtended b, Kind b_kind) {
  if (a_kind != Kind::nan)
    return quieted(b);
  if (b_kind != Kind::nan)
    return quieted(a);
  if (a.significand() != b.significand())
    return quieted(a.significand() > b.significand() ? a : b);
  return quieted((a.sign_exponent() & sign_mask) == 0 ? a : b);
}

// Rounds magnitude * 2^exponent (any width, lowest bit sticky) to the extended format.
SoftExtended round_and_pack(bool negative, int exponent, Wide magnitude) {
  if (magnitude == Wide{})
    return signed_zero(negative);
  const int leading = count_leading_zeros(magnitude);
  magnitude = shift_left(magnitude, leading);
  exponent -= leading;
  // The top 64 bits are the significand: value = high * 2^(exponent + 64).
  int biased = exponent + 64 + 63 + exponent_bias;
  if (biased < 1) {
    magnitude = shift_right_sticky(magnitude, 1 - biased);
    biased = 0;
  }
  std::uint64_t significand = magnitude.high;
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (magnitude.low > half || (magnitude.low == half && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: 2^64
      significand = integer_bit;
      ++biased;
    } else if (biased == 0 && significand == integer_bit) {  // a subnormal rounded up to normal
      biased = 1;
    }
  }
  if (biased >= exponent_all_ones)
    return signed_infinity(negative);
  return SoftExtended::from_bits(static_cast<std::uint16_t>((negative ? sign_mask : 0) | biased),
                                 significand);
}

SoftExtended add_signed(SoftExtended a, SoftExtended b, bool negate_b) {
  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  if (x.kind == Kind::nan || y.kind == Kind::nan)
    return propagate_nan(a, x.kind, b, y.kind);
  y.negative = y.negative != negate_b;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::infinity && y.kind == Kind::infinity && x.negative != y.negative)
      return default_nan;
    return signed_infinity(x.kind == Kind::infinity ? x.negative : y.negative);
  }
  if (x.kind == Kind::zero && y.kind == Kind::zero)
    return signed_zero(x.negative && y.negative);
  if (y.kind == Kind::zero)
    return a;
  if (x.kind == Kind::zero)
    return negate_b ? SoftExtended::from_bits(b.sign_exponent() ^ sign_mask, b.significand()) : b;

  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
    std::swap(x, y);
  // One spare bit on top for the carry of a sum; 63 guard bits and a sticky bit below.
  const Wide larger = shift_right_sticky(Wide{x.significand, 0}, 1);
  const Wide smaller = shift_right_sticky(Wide{y.significand, 0}, 1 + (x.exponent - y.exponent));
  const int exponent = x.exponent - 63;
  if (x.negative == y.negative)
    return round_and_pack(x.negative, exponent, larger + smaller);
  const Wide difference = larger - smaller;
  // An exact cancellation is +0 when rounding to nearest.
  return round_and_pack(difference == Wide{} ? false : x.negative, exponent, difference);
}

}  // namespace

SoftExtended::SoftExtended(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint16_t sign = negative ? sign_mask : 0;
  if (biased == 0x7ff) {
    sign_exponent_ = sign | exponent_all_ones;
    significand_ = integer_bit | (fraction << 11);
    if (fraction != 0)
      significand_ |= quiet_bit;
    return;
  }
  if (biased == 0 && fraction == 0) {
    sign_exponent_ = sign;
    significand_ = 0;
    return;
  }
  std::uint64_t significand = biased == 0 ? fraction : (fraction | (std::uint64_t{1} << 52));
  int exponent = (biased == 0 ? 1 : biased) - 1023 + exponent_bias;
  const int leading = std::countl_zero(significand);
  significand <<= leading;
  exponent -= leading - 11;
  sign_exponent_ = static_cast<std::uint16_t>(sign | exponent);
  significand_ = significand;
}

SoftExtended::operator double() const {
  const Unpacked x = unpack(*this);
  const std::uint64_t sign = x.negative ? std::uint64_t{1} << 63 : 0;
  const std::uint64_t exponent_ones = std::uint64_t{0x7ff} << 52;
  switch (x.kind) {
    case Kind::zero:
      return std::bit_cast<double>(sign);
    case Kind::infinity:
      return std::bit_cast<double>(sign | exponent_ones);
    case Kind::nan:
      return std::bit_cast<double>(sign | exponent_ones | (std::uint64_t{1} << 51) |
                                   ((significand_ & ~integer_bit) >> 11));
    case Kind::finite:
      break;
  }
  // value = significand * 2^exponent; a double is m * 2^(biased - 1075), m < 2^53.
  int biased = x.exponent + 11 + 1075;
  if (biased >= 0x7ff)
    return std::bit_cast<double>(sign | exponent_ones);
  Wide magnitude{x.significand, 0};
  int drop = 11;
  if (biased < 1) {
    drop += 1 - biased;
    biased = 0;
  }
  magnitude = shift_right_sticky(magnitude, drop);
  std::uint64_t m = magnitude.high;
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (magnitude.low > half || (magnitude.low == half && (m & 1) != 0))
    ++m;
  // A carry into bit 53 (or, for a subnormal, into bit 52) moves into the exponent field
  // by itself: the field is added, not or-ed.
  const std::uint64_t field = biased == 0 ? 0 : static_cast<std::uint64_t>(biased - 1) << 52;
  const std::uint64_t bits = field + m;
  if (bits >= exponent_ones)
    return std::bit_cast<double>(sign | exponent_ones);
  return std::bit_cast<double>(sign | bits);
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return add_signed(a, b, false);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
  return add_signed(a, b, true);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  if (x.kind == Kind::nan || y.kind == Kind::nan)
    return propagate_nan(a, x.kind, b, y.kind);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::zero || y.kind == Kind::zero)
      return default_nan;
    return signed_infinity(negative);
  }
  if (x.kind == Kind::zero || y.kind == Kind::zero)
    return signed_zero(negative);
  return round_and_pack(negative, x.exponent + y.exponent, multiply(x.significand, y.significand));
}

namespace {

// What lies below the 64 bits of a quotient or root, as the low word that round_and_pack
// reads: exactly a half, above or below it, or nothing at all.
std::uint64_t rounding_word(bool zero, bool above_half, bool at_half) {
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  return zero ? 0 : above_half ? half | 1 : at_half ? half : 1;
}

}  // namespace

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  if (x.kind == Kind::nan || y.kind == Kind::nan)
    return propagate_nan(a, x.kind, b, y.kind);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::infinity)
    return y.kind == Kind::infinity ? default_nan : signed_infinity(negative);
  if (y.kind == Kind::infinity)
    return signed_zero(negative);
  if (y.kind == Kind::zero)  // the x87's masked division by zero
    return x.kind == Kind::zero ? default_nan : signed_infinity(negative);
  if (x.kind == Kind::zero)
    return signed_zero(negative);
  // Scaled so that the quotient has exactly 64 bits: in [2^63, 2^64).
  const std::uint64_t divisor = y.significand;
  const int shift = x.significand >= divisor ? 63 : 64;
  const Quotient q = divide(shift_left(Wide{0, x.significand}, shift), divisor);
  const std::uint64_t r = q.remainder;
  // r against divisor - r: the fraction r / divisor against a half, without overflow. It is
  // never a half: q + 1/2 has 65 significant bits, so its product with a divisor that is not
  // a power of two needs more than the dividend's 64 (and a power of two leaves no r). A
  // subnormal quotient ties through the bits that denormalising shifts out, which
  // round_and_pack sees.
  const std::uint64_t low = rounding_word(r == 0, r > divisor - r, false);
  return round_and_pack(negative, x.exponent - y.exponent - shift - 64, Wide{q.quotient.low, low});
}

SoftExtended sqrt(SoftExtended a) {
  const Unpacked x = unpack(a);
  if (x.kind == Kind::nan)
    return quieted(a);
  if (x.kind == Kind::zero)
    return a;  // the root of -0 is -0
  if (x.negative)
    return default_nan;
  if (x.kind == Kind::infinity)
    return a;
  // significand * 2^shift in [2^126, 2^128) with an even exponent left over, so that the
  // root has exactly 64 bits.
  const int shift = (x.exponent & 1) != 0 ? 63 : 64;
  const Root root = square_root(shift_left(Wide{0, x.significand}, shift));
  // The root is never a tie: (s + 1/2)^2 is no integer. Past it exactly when the
  // remainder exceeds s.
  const Wide s{0, root.root};
  const std::uint64_t low = rounding_word(root.remainder == Wide{}, s < root.remainder, false);
  return round_and_pack(false, (x.exponent - shift) / 2 - 64, Wide{root.root, low});
}

}  // namespace gudgeon
