#include "prompt/precision_needed.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

struct DoubleCase {
  double value;
  std::string_view conversion;
  int precision;
};

TEST(PrecisionNeeded, FindsTheFewestDigitsThatReadBackWithinTolerance) {
  const std::vector<DoubleCase> cases = {
      {2.4, "lf", 1},
      {0.6, "lf", 1},
      {5.0, "lf", 0},
      {1e-10, "lf", 0},
      {1.0 / 3.0, "lf", 9},  // "0.333333333" is within 1e-9
      {2.4, "lg", 2},        // g counts significant digits: "2" twice, then "2.4"
      {123456.789012345, "lg", 10},
      {1234567.891, "lf", 3},
      {-1234.5, "lf", 1},
      {1.5e-5, "lg", 2},
      {-2.5e-7, "le", 1},
      {12345.678, "le", 7},
      {2.4, "le", 1},
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " with \"" + std::string(c.conversion) + "\"");
    EXPECT_EQ(precision_needed(c.value, c.conversion), c.precision);
  }
}

TEST(PrecisionNeeded, ComparesAFloatAsAFloat) {
  EXPECT_EQ(precision_needed(2.4f, "f"), 1);
  // As doubles 0.1f and 0.1 differ by 1.5e-9, which would ask for nine decimals.
  EXPECT_EQ(precision_needed(0.1f, "f"), 1);
  EXPECT_EQ(precision_needed(0.3f, "e"), 0);
}

TEST(PrecisionNeeded, UsesOnlyTheConversionLetterOfTheConversion) {
  EXPECT_EQ(precision_needed(2.4, "%8.3lf"), precision_needed(2.4, "lf"));
  EXPECT_EQ(precision_needed(2.4, "lf kg"), 1);
  EXPECT_EQ(precision_needed(2.4, "Lg"), 2);
}

TEST(PrecisionNeeded, ToleranceIsAbsoluteNotRelative) {
  // A tiny value needs no decimals at all; a large one is not close enough until its text
  // is exact, which nine significant digits of 1e20 / 3 are not by far.
  EXPECT_EQ(precision_needed(4e-10, "lf"), 0);
  EXPECT_EQ(precision_needed(-4e-10, "lf"), 0);
  EXPECT_EQ(precision_needed(1e20 / 3.0, "lg"), max_precision);
  EXPECT_EQ(precision_needed(6.02e23, "lg"), 3);  // "6.02e+23" reads back exactly
}

TEST(PrecisionNeeded, SearchesTextsOfAnyLength) {
  // "%.0lf" of 1e300 is 301 digits long and must be read back whole.
  EXPECT_EQ(precision_needed(1e300, "lf"), 0);
  EXPECT_EQ(precision_needed(-std::numeric_limits<double>::max(), "lf"), 0);
  EXPECT_EQ(precision_needed(std::numeric_limits<float>::max(), "f"), 0);
}

TEST(PrecisionNeeded, GivesNonFiniteValuesTheLargestPrecision) {
  EXPECT_EQ(precision_needed(std::numeric_limits<double>::infinity(), "lf"), max_precision);
  EXPECT_EQ(precision_needed(std::numeric_limits<double>::quiet_NaN(), "le"), max_precision);
  EXPECT_EQ(precision_needed(-std::numeric_limits<float>::infinity(), "g"), max_precision);
}

}  // namespace
}  // namespace gudgeon
