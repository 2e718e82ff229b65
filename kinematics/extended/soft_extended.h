// The x87 80-bit extended format computed with integers: a 64-bit significand with an
// explicit integer bit, a 15-bit exponent, round to nearest with ties to even, gradual
// underflow, and the x87's rules for infinities and NaNs. For machines whose long double
// is something else, so that the kinematics round exactly as they do on x86.
// Holds only canonical encodings: every value made from a double or by an operation is one.
#pragma once

#include <cstdint>

namespace gudgeon {

class SoftExtended {
 public:
  static constexpr std::uint16_t exponent_bias = 16383;
  static constexpr std::uint16_t exponent_all_ones = 0x7fff;
  static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

  constexpr SoftExtended() = default;  // +0
  // Implicit, exact, as a double becomes a long double: the kinematics are written once
  // for both types. A signalling NaN comes out quiet, as the x87's load makes it.
  SoftExtended(double value);  // NOLINT(google-explicit-constructor)

  // Round to nearest even into the double's range: overflow gives an infinity, tiny
  // values become subnormals or zero; a NaN keeps its sign and the top of its payload.
  explicit operator double() const;

  // The 80-bit encoding: sign and exponent in 16 bits, then the significand.
  static constexpr SoftExtended from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    SoftExtended value;
    value.sign_exponent_ = sign_exponent;
    value.significand_ = significand;
    return value;
  }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  // The sign flipped, NaNs included, as the x87's change of sign does.
  friend constexpr SoftExtended operator-(SoftExtended a) {
    return from_bits(a.sign_exponent_ ^ 0x8000, a.significand_);
  }
  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  // Found by argument-dependent lookup, so that code written for long double's std::sqrt
  // takes this with `using std::sqrt`. A negative operand gives the x87's invalid NaN.
  friend SoftExtended sqrt(SoftExtended a);

 private:
  std::uint16_t sign_exponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace gudgeon
