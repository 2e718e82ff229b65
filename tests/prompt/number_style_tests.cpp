#include "prompt/number_style.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

struct GroupingCase {
  std::string_view text;
  std::string_view grouped;
};

TEST(NumberStyle, GroupsTheDigitRunThatEndsAtTheAnchor) {
  const std::vector<GroupingCase> cases = {
      {"12345", "12,345"},
      {"-1234", "-1,234"},
      {"-123", "-123"},
      {"123.4", "123.4"},
      {"1000", "1,000"},
      {"1234567.891", "1,234,567.891"},
      {"12345.6789", "12,345.6789"},  // decimals stay whole
      {"   12345", "   12,345"},
      {"1234.5 kg", "1,234.5 kg"},
      {"602 E21", "602 E21"},  // the run at the anchor is the exponent's
      {"100 E-12", "100 E-12"},
      {"12.345678 E3", "12.345678 E3"},
      {"12345 kg2", "12345 kg2"},  // no point: the anchor follows the last digit
      {"2.5 m.", "2.5 m."},        // the last point anchors, with no digit before it
      {"inf", "inf"},
      {"", ""},
  };
  for (const GroupingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    std::string text(c.text);
    group_digits(text);
    EXPECT_EQ(text, c.grouped);
  }
}

TEST(NumberStyle, FindsAnExponentLetterAnywhere) {
  EXPECT_TRUE(has_exponent("1.5e-05"));
  EXPECT_TRUE(has_exponent("1.5E-05"));
  EXPECT_TRUE(has_exponent("2.4 degree"));
  EXPECT_FALSE(has_exponent("2.4 kg"));
  EXPECT_FALSE(has_exponent("inf"));
}

struct EngineeringCase {
  double value;
  std::string_view suffix;
  std::string_view text;
};

TEST(NumberStyle, WritesTheEngineeringFormWithAnExponentOfThree) {
  const std::vector<EngineeringCase> cases = {
      {1.5e-5, "", "15 E-6"},
      {-2.5e-7, "", "-250 E-9"},
      {12345.678, "", "12.345678 E3"},
      {2.4, "", "2.4 E0"},
      {6.02e23, "", "602 E21"},
      {1e-10, "", "100 E-12"},
      {1000.0, "", "1 E3"},
      {999.5, "", "999.5 E0"},
      // log10 rounds up to 3, so the mantissa starts below 1 and is raised again; at
      // 999.9999999999999 it is below 1000 yet reproduces within 1e-9 as "1000".
      {999.9999999999999, "", "1000 E0"},
      {1e300, "", "1 E300"},
      {1.5e-5, " kg", "15 E-6 kg"},
      {2.4, " degree", "2.4 E0 degree"},
  };
  for (const EngineeringCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(engineering_form(c.value, c.suffix), c.text);
  }
  EXPECT_EQ(engineering_form(1.5e-5f, ""), "15 E-6");
  EXPECT_EQ(engineering_form(-2.4f, " kg"), "-2.4 E0 kg");
}

TEST(NumberStyle, ShowsZeroAsZeroToThePowerZero) {
  EXPECT_EQ(engineering_form(0.0, ""), "0 E0");
  EXPECT_EQ(engineering_form(-0.0, " kg"), "0 E0 kg");
  EXPECT_EQ(engineering_form(0.0f, ""), "0 E0");
}

TEST(NumberStyle, WritesTheEngineeringFormWithFixedDecimals) {
  struct Case {
    double value;
    int decimals;
    PlusSign plus;
    const char* text;
  };
  const Case cases[] = {
      {1.2e30, 1, PlusSign::hidden, "1.2 E30"},     // as an axis label
      {1.2e30, 2, PlusSign::shown, "+1.20 E30"},    // as the read-out
      {-1234567.0, 1, PlusSign::shown, "-1.2 E6"},  // a minus is never doubled
      {12345678.0, 0, PlusSign::hidden, "12 E6"},
      {999.96e6, 1, PlusSign::hidden, "1.0 E9"},  // rounds up to the next power
      {999.94e6, 1, PlusSign::hidden, "999.9 E6"},
      {-DBL_MAX, 0, PlusSign::hidden, "-180 E306"},  // the largest exponent
      {0.0, 1, PlusSign::shown, "+0.0 E0"},
      {2.5e-7, 2, PlusSign::hidden, "250.00 E-9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engineering_form_fixed(c.value, c.decimals, c.plus), c.text) << c.value;
}

// Values whose power of ten overflows: the form must still hold a mantissa in [1, 1000),
// an exponent of three, and read back as the value.
TEST(NumberStyle, KeepsTheFormForTheSmallestAndLargestDoubles) {
  const std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                      1e-310,
                                      -3.3e-309,
                                      std::numeric_limits<double>::min(),
                                      DBL_MAX,
                                      -DBL_MAX,
                                      1.2e-38};
  for (const double value : values) {
    SCOPED_TRACE(value);
    const std::string text = engineering_form(value, "");
    const std::size_t separator = text.find(" E");
    ASSERT_NE(separator, std::string::npos) << text;
    const std::string mantissa = text.substr(0, separator);
    const std::string exponent = text.substr(separator + 2);
    ASSERT_EQ(mantissa.find_first_not_of("-0123456789."), std::string::npos) << text;
    ASSERT_EQ(exponent.find_first_not_of("-0123456789"), std::string::npos) << text;
    const double magnitude = std::fabs(std::strtod(mantissa.c_str(), nullptr));
    EXPECT_GE(magnitude, 1.0) << text;
    EXPECT_LT(magnitude, 1000.0) << text;
    EXPECT_EQ(std::stoi(exponent) % 3, 0) << text;
    const std::string as_e_notation = mantissa + "e" + exponent;
    EXPECT_NEAR(std::strtod(as_e_notation.c_str(), nullptr) / value, 1.0, 1e-8) << text;
  }
  const std::string smallest_float = engineering_form(std::numeric_limits<float>::denorm_min(), "");
  EXPECT_EQ(smallest_float.substr(smallest_float.find(" E")), " E-45");
}

}  // namespace
}  // namespace gudgeon
