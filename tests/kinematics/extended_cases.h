// Operands that separate the x87 extended format from double and from IEEE quad: random
// bit patterns, the special values, huge and tiny magnitudes, subnormals, sums and
// products that tie exactly at the 64th significand bit, and crank mechanisms with L < r.
// Shared by the proof tests and the longer run in bench/.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

namespace gudgeon::testing_support {

class ExtendedCases {
 public:
  explicit ExtendedCases(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  std::uint64_t below(std::uint64_t n) { return random_() % n; }
  bool coin() { return (random_() & 1) != 0; }

  // A double with this biased exponent (0 gives a subnormal) and a random significand.
  double with_exponent(int biased) {
    const std::uint64_t fraction = bits() & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t sign = coin() ? std::uint64_t{1} << 63 : 0;
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) | fraction);
  }

  double special() {
    constexpr double values[] = {0.0,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 1.0,
                                 0.5,
                                 3.0,
                                 180.0};
    const std::uint64_t pick = below(std::size(values) + 2);
    const std::uint64_t sign = coin() ? std::uint64_t{1} << 63 : 0;
    if (pick == std::size(values))  // a quiet NaN with a random payload
      return std::bit_cast<double>(sign | 0x7ff8'0000'0000'0000u | (bits() & 0x7'ffff'ffff'ffffu));
    if (pick == std::size(values) + 1)  // a signalling one
      return std::bit_cast<double>(sign | 0x7ff0'0000'0000'0000u |
                                   (1 + below(0x7'ffff'ffff'ffffu)));
    return std::bit_cast<double>(sign | std::bit_cast<std::uint64_t>(values[pick]));
  }

  // Few significand bits, so that sums and products land on exact ties often.
  double sparse(int biased) {
    std::uint64_t fraction = 0;
    for (std::uint64_t n = 1 + below(3); n > 0; --n)
      fraction |= std::uint64_t{1} << below(52);
    const std::uint64_t sign = coin() ? std::uint64_t{1} << 63 : 0;
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) | fraction);
  }

  // Any of the kinds above, the exponent drawn around `centre` (biased) or anywhere.
  double any(int centre = 1023) {
    switch (below(6)) {
      case 0:
        return std::bit_cast<double>(bits());
      case 1:
        return special();
      case 2:
        return with_exponent(static_cast<int>(below(2047)));
      case 3:
        return sparse(clamp(centre + static_cast<int>(below(21)) - 10));
      case 4:
        return with_exponent(0);
      default:
        return with_exponent(clamp(centre + static_cast<int>(below(9)) - 4));
    }
  }

  // b so that a + b needs exactly one bit more than 64: the sum ties at extended precision
  // (and is exact in quad, and rounds elsewhere in double).
  double tie_partner_of_sum(double a) {
    const int exponent = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff);
    const int biased = exponent - 64 + static_cast<int>(below(3));
    if (exponent == 0 || exponent == 0x7ff || biased < 1)
      return any();
    return sparse(biased);
  }

  // A crank mechanism: lengths from the same binade or far apart, L < r as often as not.
  struct Tuple {
    double rod;
    double radius;
    double angle;
    double step;
  };

  // Typed input cannot make a signalling NaN (the conversion of "nan" gives a quiet one),
  // and with one the x87's answer depends on whether the compiler loads that operand first
  // or takes it from memory: tuples hold quiet NaNs only.
  Tuple mechanism() {
    Tuple t = any_mechanism();
    for (double* value : {&t.rod, &t.radius, &t.angle, &t.step})
      *value = quiet(*value);
    return t;
  }

 private:
  static double quiet(double value) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(value);
    const bool nan =
        (b & 0x7ff0'0000'0000'0000u) == 0x7ff0'0000'0000'0000u && (b & 0xf'ffff'ffff'ffffu) != 0;
    return nan ? std::bit_cast<double>(b | 0x8'0000'0000'0000u) : value;
  }

  Tuple any_mechanism() {
    Tuple t{};
    switch (below(5)) {
      case 0:  // everything anywhere
        t = {any(), any(), any(), any()};
        break;
      case 1: {  // a typical engine, any angle of a sweep
        t.rod = 0.1 + static_cast<double>(below(1'000'000)) / 1000.0;
        t.radius = t.rod * static_cast<double>(below(2000)) / 1000.0;
        t.angle = static_cast<double>(below(180'000'001)) / 1e6;
        t.step = static_cast<double>(1 + below(100'000)) / 1e4;
        break;
      }
      case 2: {  // huge and tiny, where double products overflow or vanish and extended's do not
        const int centre = coin() ? 1023 + 500 + static_cast<int>(below(520))
                                  : 1023 - 500 - static_cast<int>(below(520));
        t = {with_exponent(clamp(centre + static_cast<int>(below(5)))),
             with_exponent(clamp(centre + static_cast<int>(below(5)))),
             static_cast<double>(below(181)), any()};
        break;
      }
      case 3: {  // r + L and r*cos + root tying at the 64th bit
        t.rod = sparse(1023 + static_cast<int>(below(5)) - 2);
        t.radius = tie_partner_of_sum(t.rod);
        if (coin())
          std::swap(t.rod, t.radius);
        t.angle = coin() ? 0.0 : static_cast<double>(below(181));
        t.step = tie_partner_of_sum(t.angle == 0.0 ? 1.0 : t.angle);
        break;
      }
      default: {  // sparse lengths of one scale: squares and products that tie
        const int centre = 1023 + static_cast<int>(below(41)) - 20;
        t = {sparse(centre), sparse(centre + static_cast<int>(below(3)) - 1),
             static_cast<double>(below(1801)) / 10.0, sparse(1023 + static_cast<int>(below(8)))};
        break;
      }
    }
    return t;
  }

  static int clamp(int biased) { return biased < 0 ? 0 : biased > 2046 ? 2046 : biased; }

  std::mt19937_64 random_;
};

}  // namespace gudgeon::testing_support
