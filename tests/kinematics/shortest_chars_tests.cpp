#include "kinematics/shortest_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/csv.h"
#include "tests/kinematics/mechanism.h"

namespace gudgeon {
namespace {

// What write_shortest writes, "" when it matches the library's to_chars byte for byte and
// kept within its room, else a line that names the value and both texts.
std::string mismatch(double value) {
  char text[shortest_chars_room + 1];
  std::memset(text, 0x5a, sizeof text);
  const char* const end = write_shortest(text, value);
  char expected[64];
  const auto library = std::to_chars(expected, expected + sizeof expected, value);
  const std::string ours(static_cast<const char*>(text), end);
  const std::string theirs(expected, library.ptr);
  if (ours == theirs && ours.size() <= shortest_chars_capacity && text[shortest_chars_room] == 0x5a)
    return "";
  char bits[40];
  std::snprintf(bits, sizeof bits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return std::string("bits ") + bits + ": wrote '" + ours + "', to_chars '" + theirs + "'" +
         (text[shortest_chars_room] == 0x5a ? "" : ", past its room");
}

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

TEST(ShortestChars, HardCasesMatchTheLibrary) {
  constexpr double max = std::numeric_limits<double>::max();
  constexpr double min_normal = std::numeric_limits<double>::min();
  constexpr double least = std::numeric_limits<double>::denorm_min();
  const double cases[] = {
      0.0, -0.0, least, -least, 2 * least, min_normal, std::nextafter(min_normal, 0.0), max, -max,
      std::nextafter(max, 0.0),
      // the layouts: fixed and exponent of equal length, or one longer
      0.001, 0.0001, 0.00012, 0.0012, 1e-5, 1.5e-5, 12345.0, 123456.0, 1e5, 1e6, 1.5e16, 1.25e-7,
      // integers near and past 2^53 and 2^64, printed as their exact value when in fixed layout
      9007199254740992.0, 9007199254740991.0, 9007199254740993.0, 9007199254740994.0,
      18446744073709551616.0, 1.2345678901234568e20, 123456789012345678901.0, 9.999999999999999e21,
      1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1.5e22, 4.35e20,
      // seventeen significant digits, and other familiar ones
      0.1, 0.2, 0.30000000000000004, 1.0 / 3.0, 2.0 / 3.0, 5e-324, 1.7976931348623157e308,
      2.2250738585072014e-308, 123.45678901234567, 0.12345678901234568, 1234567890123456.8,
      12345678901234567.0, 9.8765432109876543e-100, 1e100, 1e-100, 1.5e300, 1e-5, -1e-5,
      // the point after 1 to 16 digits
      1.5, 12.5, 123.5, 1234.5, 12345.5, 123456.5, 1234567.5, 12345678.5, 123456789.5, 1234567890.5,
      12345678901.5, 123456789012.5, 1234567890123.5, 12345678901234.5, 123456789012345.5,
      1234567890123456.5,
      // the CSV's own kinds of value
      180.0, 90.0, 0.0001, 179.9999, -0.6, 2.4, 3.0000000000000004, -1.9999999999999998,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      from_bits(0x7ff0000000000001), from_bits(0xfff8000000000001)};
  for (const double value : cases)
    EXPECT_EQ(mismatch(value), "");
}

TEST(ShortestChars, PowersOfTenAndTwoAcrossTheRangeMatchTheLibrary) {
  for (int exponent = -324; exponent <= 308; ++exponent) {
    const std::string text = "1e" + std::to_string(exponent);
    const double power = std::strtod(text.c_str(), nullptr);
    for (const double value : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e308)})
      EXPECT_EQ(mismatch(value), "") << text;
  }
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    const double power = std::ldexp(1.0, exponent);
    for (const double value : {power, std::nextafter(power, 0.0), -power})
      EXPECT_EQ(mismatch(value), "") << "2^" << exponent;
  }
}

// Fixed, so that a failure repeats; GUDGEON_SEED=N draws other values, GUDGEON_SEED=random
// fresh ones (the seed is printed either way).
std::uint64_t seed() {
  const char* given = std::getenv("GUDGEON_SEED");
  if (given != nullptr && std::strcmp(given, "random") == 0)
    return std::random_device{}();
  return given ? std::strtoull(given, nullptr, 0) : 20261225;
}

TEST(ShortestChars, RandomValuesMatchTheLibrary) {
  const std::uint64_t s = seed();
  std::printf("seed %llu (set GUDGEON_SEED to repeat)\n", static_cast<unsigned long long>(s));
  std::mt19937_64 rng(s);
  // Any bit pattern: mostly 16 and 17 digits across the whole exponent range.
  int failures = 0;
  for (int i = 0; i < 2'000'000 && failures < 5; ++i) {
    const std::string m = mismatch(from_bits(rng()));
    failures += !m.empty();
    EXPECT_EQ(m, "") << "any bit pattern";
  }
  // Few digits at every scale the layouts change at, read from decimal text.
  std::uniform_int_distribution<int> digit_count(1, 17);
  std::uniform_int_distribution<int> scale(-30, 30);
  for (int i = 0; i < 300'000 && failures < 10; ++i) {
    std::string text = std::to_string(1 + rng() % 9);
    for (int d = digit_count(rng); d > 1; --d)
      text += static_cast<char>('0' + rng() % 10);
    text += "e" + std::to_string(scale(rng));
    const std::string m = mismatch(std::strtod(text.c_str(), nullptr));
    failures += !m.empty();
    EXPECT_EQ(m, "") << text;
  }
}

// Every number of a whole CSV sweep, read back to its double, is the library's text of it.
TEST(ShortestChars, EveryFieldOfASweepIsTheLibrarysText) {
  StringSink sink;
  SweepState sweep;
  std::ostringstream err;
  ASSERT_TRUE(format_csv(sink, testing_support::mechanism(2.4, 0.6, 0.01), sweep, 6000.0, err));
  const std::string& text = sink.text;
  std::size_t fields = 0;
  int failures = 0;
  for (std::size_t from = text.find('\n') + 1; from < text.size() && failures < 5;) {
    const std::size_t end = text.find_first_of(",\n", from);
    ASSERT_NE(end, std::string::npos);
    if (end > from) {
      double value = 0;
      const auto read = std::from_chars(text.data() + from, text.data() + end, value);
      ASSERT_TRUE(read.ec == std::errc{} && read.ptr == text.data() + end);
      char expected[64];
      const auto library = std::to_chars(expected, expected + sizeof expected, value);
      const std::string field(text.data() + from, end - from);
      failures += field != std::string(expected, library.ptr);
      EXPECT_EQ(field, std::string(expected, library.ptr));
      ++fields;
    }
    from = end + 1;
  }
  EXPECT_EQ(fields, 18001u * 8u);  // every row has all eight numbers
}

}  // namespace
}  // namespace gudgeon
