/*
 * Checks the conversions from numbers and text to stored values. Integers pass through two steps:
 * low_bits_toward_zero or scan_integer yields unsigned bits, and from_low_bits reads them as the
 * wanted type. Floating text goes through scan_double or scan_float, and nearest_float narrows a
 * double.
 */
#include "prompt/value_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

struct TruncationCase {
  double value;
  int bits;
  std::uint32_t low_bits;
};

TEST(ValueConversion, DefaultsAreTruncatedTowardZeroToTheirLowBits) {
  // The fraction is dropped first and the rest taken modulo 2^bits: 300 in 8 bits is 300 - 256 =
  // 44, and -7.9 in 16 bits is 65536 - 7 = 0xFFF9. In C++ a direct cast of a double outside the
  // integer's range is undefined, so these cases need a defined result; NaN and the infinities
  // give 0.
  const std::vector<TruncationCase> cases = {
      {7.9, 16, 7},
      {-7.9, 16, 0xFFF9},  // -7
      {300.0, 8, 44},
      {200.0, 8, 200},  // -56 when read as signed
      {-0.5, 32, 0},
      {-1.0, 32, 0xFFFFFFFF},
      {65535.9, 16, 0xFFFF},
      {65536.0, 16, 0},
      {4294967296.5, 32, 0},
      {1099511627781.0, 32, 5},  // 2^40 + 5
      {-1099511627781.0, 32, 0xFFFFFFFB},
      {9007199254740991.0, 32, 0xFFFFFFFF},  // 2^53 - 1
      {1e300, 32, 0},                        // a multiple of 2^32, and far beyond any integer type
      {-1e300, 8, 0},
      {std::numeric_limits<double>::quiet_NaN(), 16, 0},
      {infinity, 32, 0},
      {-infinity, 8, 0},
  };
  for (const TruncationCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.bits) + " bits");
    EXPECT_EQ(low_bits_toward_zero(c.value, c.bits), c.low_bits);
  }
  EXPECT_EQ(from_low_bits<std::int8_t>(low_bits_toward_zero(200.0, 8)), -56);
  EXPECT_EQ(from_low_bits<std::int16_t>(low_bits_toward_zero(-7.9, 16)), -7);
}

struct ScanCase {
  std::string_view text;
  // Empty when no digit was found, which keeps "abc" apart from a typed 0.
  std::optional<std::uint32_t> bits;
};

TEST(ValueConversion, IntegersAreScannedByTheDecimalRulesAndWrapped) {
  const std::vector<ScanCase> cases = {
      {"42", 42u},           {"  -7x", 0xFFFFFFF9u},
      {"\t\v\f\r 3", 3u},    {"+5", 5u},
      {"1,5", 1u},           {"0x10", 0u},  // decimal only: the x ends the number
      {"4294967297", 1u},    {"-1", 0xFFFFFFFFu},
      {"-4294967296", 0u},   {"18446744073709551617", 1u},  // 2^64 + 1
      {"", std::nullopt},    {"   ", std::nullopt},
      {"abc", std::nullopt}, {"- 5", std::nullopt},
      {"+", std::nullopt},   {"--5", std::nullopt},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    EXPECT_EQ(scan_integer(c.text), c.bits);
  }
  // 99999 - 2 * 65536 = -31073.
  EXPECT_EQ(from_low_bits<std::int16_t>(*scan_integer("99999")), -31073);
  EXPECT_EQ(from_low_bits<std::uint16_t>(*scan_integer("-1")), 65535);
}

TEST(ValueConversion, FloatingTextIsReadUpToTheFirstCharacterThatDoesNotFit) {
  EXPECT_EQ(scan_double("  3.75 mm"), 3.75);
  EXPECT_EQ(scan_double("1e1"), 10.0);
  EXPECT_EQ(scan_double("1,5"), 1.0);
  EXPECT_EQ(scan_double("-2"), -2.0);
  // Overflow counts as a number that was read and gives infinity; an empty result is kept for text
  // without a number.
  EXPECT_EQ(scan_double("1e999"), infinity);
  EXPECT_EQ(scan_double("abc"), std::nullopt);
  EXPECT_EQ(scan_double(""), std::nullopt);
  EXPECT_EQ(scan_double(" ."), std::nullopt);
  EXPECT_EQ(scan_float("2.4"), 2.4f);
  // Just above halfway between 1 and the next float: through a double it would first
  // round to the tie itself and then to even, 1.
  EXPECT_EQ(scan_float("1.0000000596046447755"), 1.0f + 0x1p-23f);
  EXPECT_EQ(scan_float("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(scan_float("x"), std::nullopt);
}

TEST(ValueConversion, NearestFloatRoundsEvenBeyondTheFloatRange) {
  // FLT_MAX is 2^128 - 2^104, so the next step up would be 2^128 and the midpoint lies 2^103 above
  // FLT_MAX. A double holds that midpoint exactly, which lets the cases below sit on it and just
  // beneath it.
  const double half_unit_above_max = FLT_MAX + std::ldexp(1.0, 103);
  EXPECT_EQ(nearest_float(2.4), 2.4f);
  EXPECT_EQ(nearest_float(-0.6), -0.6f);
  EXPECT_EQ(nearest_float(FLT_MAX + std::ldexp(1.0, 102)), FLT_MAX);
  EXPECT_EQ(nearest_float(-std::nextafter(half_unit_above_max, 0.0)), -FLT_MAX);
  // The tie goes to the even neighbour, which is 2^128: infinity.
  EXPECT_EQ(nearest_float(half_unit_above_max), std::numeric_limits<float>::infinity());
  EXPECT_EQ(nearest_float(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(nearest_float(infinity), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(nearest_float(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace gudgeon
