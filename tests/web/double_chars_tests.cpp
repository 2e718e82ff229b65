/*
 * Checks the shortest-form writer and the general parser against the standard library's to_chars
 * and from_chars, which serve as the reference. The writing tests send a double through both
 * helpers, ours and library, and compare the strings over hand-picked values, random bit patterns,
 * neighbours of powers of two and a sweep of angles. The parsing test runs both parsers on the
 * same text and compares end position, error code and value. The test for a short buffer states
 * its expected result outright instead of asking the library.
 */
#include "web/double_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace gudgeon {
namespace {

// 64 characters leave ample room, since the longest shortest form of a double, such as
// -1.7976931348623157e+308, takes 24.
std::string ours(double value) {
  char text[64];
  const ShortestResult result = shortest_to_chars(text, text + sizeof text, value);
  // An EXPECT, because a fatal ASSERT can only be used in a function that returns void.
  EXPECT_EQ(result.error, std::errc{});
  // The string is built from the two ends of the text, so no terminating null is needed in the
  // buffer.
  return {text, result.end};
}

std::string library(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

TEST(DoubleChars, ShortestTextIsTheLibrarysForAwkwardValues) {
  const double max = std::numeric_limits<double>::max();
  const double min = std::numeric_limits<double>::min();
  const double denorm = std::numeric_limits<double>::denorm_min();
  // Some entries are not what they seem. 9007199254740993 is 2^53 + 1, which no double holds, so
  // the literal rounds to 9007199254740992. 5e-324 and denorm are the same double. 0.0 and -0.0
  // compare equal as numbers, and only their texts, "0" and "-0", tell them apart.
  const std::vector<double> values = {0.0,
                                      -0.0,
                                      1.0,
                                      -1.0,
                                      0.1,
                                      0.3,
                                      1.0 / 3,
                                      2.4,
                                      0.6,
                                      5,
                                      100,
                                      1e21,
                                      1e22,
                                      123456789012345680.0,
                                      1e-5,
                                      0.001,
                                      1e-7,
                                      5e-324,
                                      denorm,
                                      min,
                                      max,
                                      -max,
                                      9007199254740993.0,
                                      0.000123,
                                      std::ldexp(1.0, 1000),
                                      std::ldexp(1.0, -1000),
                                      std::ldexp(1.0, 64),
                                      4.35,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity()};
  for (const double v : values)
    EXPECT_EQ(ours(v), library(v)) << library(v);
}

// Two seeded halves of 100,000 bit patterns, so that neither runs long under the sanitizers.
class DoubleCharsRandom : public testing::TestWithParam<std::uint64_t> {};

// Each draw gives all 64 bits of a double, so signs and exponents are spread evenly from
// subnormals to the largest values, which drawing from a numeric range would not do.
TEST_P(DoubleCharsRandom, ShortestTextIsTheLibrarysForRandomBitPatterns) {
  const std::uint64_t seed = GetParam();
  std::mt19937_64 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    const double v = std::bit_cast<double>(random());
    // Infinities and NaNs have an exponent field of all ones, one pattern in 2048, so about 49 of
    // the 100,000 draws are skipped.
    if (!std::isfinite(v))
      continue;
    ASSERT_EQ(ours(v), library(v));
    ++checked;
  }
  // Guards against a loop that passes because it skipped nearly everything. About 99,950 values
  // should be checked, so the bound leaves a wide margin.
  EXPECT_GT(checked, 95000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DoubleCharsRandom, testing::Values(20261225u, 20261226u));

// The gap below a normal power of two is half the gap above it: around 1.0 it is 2^-53 below and
// 2^-52 above. The range of decimals that read back as the value is therefore lopsided. The
// exponents run from the smallest subnormal, 2^-1074, to the largest finite power, 2^1023.
TEST(DoubleChars, ShortestTextIsTheLibrarysBesidePowersOfTwo) {
  // Beside a power of two the shortest digits may not be the nearest ones.
  for (int e = -1074; e <= 1023; ++e) {
    // The second value is the double just below the power. For e = -1074 that is zero.
    for (const double v : {std::ldexp(1.0, e), std::nextafter(std::ldexp(1.0, e), 0.0)})
      ASSERT_EQ(ours(v), library(v)) << e;
  }
}

// 0.001 has no exact binary form, so the running sum drifts and many of the roughly 180,000 angles
// need far more than three decimals.
TEST(DoubleChars, ShortestTextIsTheLibrarysForTheSweepsAngles) {
  for (double angle = 0; angle <= 180; angle += 0.001)
    ASSERT_EQ(ours(angle), library(angle));
}

// "0.12345" needs seven characters and the buffer has four. On failure the end must be the end of
// the buffer, as with std::to_chars.
TEST(DoubleChars, ShortestTextRefusesTooSmallABuffer) {
  char text[4];
  const ShortestResult result = shortest_to_chars(text, text + sizeof text, 0.12345);
  EXPECT_EQ(result.error, std::errc::value_too_large);
  EXPECT_EQ(result.end, text + sizeof text);
}

TEST(DoubleChars, ParsingMatchesTheLibraryInValueEndAndError) {
  // Many texts are valid only in part: "1e+" must give 1 and stop before the "e", and "infinit"
  // must stop after "inf". A leading plus or space is not accepted at all. The later entries
  // overflow, underflow, fall among the subnormals or carry more digits than a double can hold.
  const std::vector<std::string> texts = {"0",
                                          "-0",
                                          "3",
                                          "2.4",
                                          ".5",
                                          "5.",
                                          "-.5",
                                          "1e5",
                                          "1E-5",
                                          "1e",
                                          "1e+",
                                          "1e+x",
                                          "+1",
                                          " 1",
                                          "",
                                          "-",
                                          ".",
                                          "abc",
                                          "3x",
                                          "1.5e3x",
                                          "0x10",
                                          "inf",
                                          "-INF",
                                          "infinity",
                                          "infinit",
                                          "nan",
                                          "NaN(123)",
                                          "nan(",
                                          "1e400",
                                          "-1e400",
                                          "1e-400",
                                          "1e-310",
                                          "2.4e-320",
                                          "1.00000000023283064365386962890625",
                                          "123456789012345678901234567890",
                                          "4.9406564584124654e-324",
                                          "2.2250738585072011e-308"};
  for (const std::string& text : texts) {
    // Both targets start from the same value, which no text in the list spells, so a parser that
    // writes to its target on an error when the other does not is caught.
    double ours_value = -7.25;
    double library_value = -7.25;
    const char* first = text.data();
    const char* last = first + text.size();
    const ParseResult mine = general_from_chars(first, last, ours_value);
    const auto theirs = std::from_chars(first, last, library_value);
    EXPECT_EQ(mine.end - first, theirs.ptr - first) << '"' << text << '"';
    EXPECT_EQ(mine.error, theirs.ec) << '"' << text << '"';
    // A NaN equals nothing, itself included, so it is only checked for being one. Other values are
    // compared by their bits, since == would let 0 pass for the -0 that "-0" gives.
    if (std::isnan(library_value))
      EXPECT_TRUE(std::isnan(ours_value)) << text;
    else
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ours_value),
                std::bit_cast<std::uint64_t>(library_value))
          << '"' << text << '"';
  }
}

}  // namespace
}  // namespace gudgeon
