/*
 * Checks the text that vpr writes to a stream for a value, a conversion and an optional label.
 * Tables of cases pass through expect_printed, which calls printed for each one, and printed turns
 * the typed value into the pointer form vpr takes and returns what the stream caught. The cases
 * cover digit grouping, engineering exponents, formats the caller spells out with a percent sign,
 * and the error lines that replace the output.
 */
#include "prompt/vpr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tests/prompt/any_value.h"

namespace gudgeon {
namespace {

using testing_support::AnyValue;
using testing_support::text_buffer;

// The reference handed to vpr points into value, so it holds only while value lives; the text is
// therefore collected before returning.
std::string printed(const AnyValue& value, std::string_view conversion,
                    std::string_view label = "") {
  std::ostringstream out;
  const ConstValueRef ref =
      std::visit([](const auto& held) -> ConstValueRef { return &held; }, value);
  vpr(out, label, ref, conversion);
  return out.str();
}

struct PrintCase {
  AnyValue value;
  std::string_view conversion;
  std::string_view text;
};

void expect_printed(const std::vector<PrintCase>& cases) {
  for (const PrintCase& c : cases) {
    // The cases share one EXPECT_EQ line, so the trace is what tells which of them failed.
    SCOPED_TRACE("case with \"" + std::string(c.conversion) + "\" printing \"" +
                 std::string(c.text) + "\"");
    EXPECT_EQ(printed(c.value, c.conversion), c.text);
  }
}

// Without a percent sign the trailing zeros go: 1e-10 has only zeros in six decimals and prints as
// 0. With "%8.3lf" the width and the zeros stay.
TEST(Vpr, PrintsTheWorkedExamples) {
  expect_printed({
      {2.4, "lf", "2.4"},
      {0.6, "lf", "0.6"},
      {5.0, "lf", "5"},
      {1234567.891, "lf", "1,234,567.891"},
      {-1234.5, "lf", "-1,234.5"},
      {1e-10, "lf", "0"},
      {2.4, "lg", "2.4"},
      {1.5e-5, "lg", "15 E-6"},
      {-2.5e-7, "le", "-250 E-9"},
      {12345.678, "le", "12.345678 E3"},
      {2.4, "le", "2.4 E0"},
      {2.4f, "f", "2.4"},
      {2.4, "%8.3lf", "   2.400"},
      {2.4, "lf kg", "2.4 kg"},
      {std::int32_t{1234567}, "ld", "1,234,567"},
      {std::int16_t{-1234}, "d", "-1,234"},
      {std::int16_t{42}, "5d", "   42"},
  });
}

TEST(Vpr, PrintsTheLabelBeforeTheValue) {
  EXPECT_EQ(printed(2.4, "lf", "x"), "x = 2.4");
  EXPECT_EQ(printed(std::int16_t{7}, "d", "Count"), "Count = 7");
}

// Grouping depends on the kind of value, not on the digits: the text "12345" and the 8-bit values
// stay unsplit.
TEST(Vpr, GroupsOnlyIntegersOfSixteenBitsAndMoreAndFloatingValues) {
  expect_printed({
      {std::int16_t{12345}, "d", "12,345"},
      {std::uint16_t{65535}, "u", "65,535"},
      {std::int32_t{std::numeric_limits<std::int32_t>::min()}, "ld", "-2,147,483,648"},
      {std::uint32_t{4294967295u}, "lu", "4,294,967,295"},
      {16777216.0f, "f", "16,777,216"},
      {std::int8_t{-56}, "hd", "-56"},
      {std::uint8_t{200}, "hu", "200"},
      // Octal digits of the 16-bit -56, which grouping would split.
      {std::int8_t{-56}, "%o hd", "177710 hd"},
      {static_cast<char>(-1), "%o c", "177777 c"},
      {text_buffer("12345"), "s", "12345"},
  });
}

// In "d c" the last letter names the kind, a character, while the first is the conversion used, so
// 'A' prints as 65 followed by the rest, " c".
TEST(Vpr, PrintsCharactersAndTextsWithTheirFormat) {
  expect_printed({
      {'A', "c", "A"},
      {'A', "%5c", "    A"},
      {'A', "d c", "65 c"},
      {text_buffer("abc"), "s", "abc"},
      {text_buffer("abc"), "%-10s", "abc       "},
      {text_buffer(""), "s", ""},
  });
}

// The exponent is brought to a multiple of three with one to three digits before the point:
// 6.02e23 becomes 602 E21, and 1.5e-5 becomes 15 E-6.
TEST(Vpr, ReplacesEveryExponentByTheEngineeringForm) {
  expect_printed({
      {6.02e23, "lg", "602 E21"},
      {1e-10, "lg", "100 E-12"},
      {2.4, "lf degree", "2.4 E0 degree"},  // the suffix's e counts too
      {1.5e-5, "lg kg", "15 E-6 kg"},
      {1.5e-5, "8.3lg kg", "15 E-6 kg"},  // a width before the letter is dropped
      {1.5e-5f, "e", "15 E-6"},
      {12345.678, "lE", "12.345678 E3"},
      {-2.5e-7, "LE", "-250 E-9"},
  });
}

// The engineering form replaces the conversion along with its width and precision, so "%.2le"
// still shows 12.345678. Text before the conversion, such as "at ", is lost; text behind it stays,
// with "%%" as one percent sign.
TEST(Vpr, KeepsTheTextAfterTheCallersOwnConversionBehindTheExponent) {
  expect_printed({
      {2.4, "%8.3le", "2.4 E0"},
      {2.4, "%8.3le kg", "2.4 E0 kg"},
      {1.5e-5, "at %lg%% m", "15 E-6% m"},
      {12345.678, "%.2le", "12.345678 E3"},
  });
}

// Zero and infinity cannot be scaled into the range from 1 to 1000. Zero gets the exponent 0 and
// loses its minus sign; infinities and NaN keep the C library's text without an exponent.
TEST(Vpr, ShowsZeroAndNonFiniteValuesWithoutLooping) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  expect_printed({
      {0.0, "le", "0 E0"},
      {-0.0, "lE", "0 E0"},
      {0.0, "lf degree", "0 E0 degree"},
      {0.0f, "e", "0 E0"},
      {0.0, "lf", "0"},
      {infinity, "lf", "inf"},
      {-infinity, "le", "-inf"},
      {infinity, "lf deg", "inf deg"},
      {std::numeric_limits<double>::quiet_NaN(), "lg", "nan"},
      {std::numeric_limits<float>::infinity(), "E", "INF"},
  });
}

// 1e300 has 301 digits, so 300 follow the first and take 100 commas. The double is not an exact
// power of ten, which is why only the first digits are compared.
TEST(Vpr, ShowsLongValueTextsWhole) {
  const std::string text = printed(1e300, "lf");
  EXPECT_EQ(text.size(), 301u + 100u);  // 301 digits, a comma before every third
  EXPECT_EQ(text.substr(0, 6), "1,000,");
  EXPECT_EQ(text.find_first_not_of("0123456789,"), std::string::npos);
  EXPECT_EQ(printed(std::int16_t{42}, "60d"), std::string(58, ' ') + "42");
}

TEST(Vpr, EndsTheLineWhenTheConversionAsksForOneTheTextLacks) {
  expect_printed({
      {2.4, "lf\n", "2.4\n"},
      {std::int16_t{5}, "d\n", "5\n"},
      {2.4, "\nle", "2.4 E0\n"},  // the line feed before the letter is dropped, then added
      {2.4, "\n%le", "2.4 E0\n"},
  });
}

// The label is absent too: the conversion is rejected before anything is written.
TEST(Vpr, ReportsAnUnusableConversionAndPrintsNothingElse) {
  EXPECT_EQ(printed(2.4, "x", "label"), "cf ERROR\nvpr ERROR\n");
  EXPECT_EQ(printed(2.4, "", "label"), "cf ERROR\nvpr ERROR\n");
  EXPECT_EQ(printed(2.4, "hl", "label"), "cf ERROR\nvpr ERROR\n");
}

// Here only vpr's own line appears. A second conversion or a "*" would make printf read an
// argument that was not passed, and "%n" would write through one.
TEST(Vpr, ReportsAFormatTheCLibraryCouldNotBeGivenSafely) {
  expect_printed({
      {std::int32_t{5}, "hf", "vpr ERROR\n"},  // kind 6 through "%hf"
      {'A', "lf cm", "vpr ERROR\n"},           // a character through "%lf"
      {'A', "%s c", "vpr ERROR\n"},
      {std::int16_t{5}, "%d%n", "vpr ERROR\n"},
      {std::int16_t{5}, "%*d", "vpr ERROR\n"},
      {std::int16_t{5}, "%d %d", "vpr ERROR\n"},
      {2.4, "%lf %d", "vpr ERROR\n"},
      {text_buffer("abc"), "ds", "vpr ERROR\n"},
      {text_buffer("abc"), "l", "vpr ERROR\n"},  // a text, but "%l" converts nothing
  });
  EXPECT_EQ(printed(std::int16_t{5}, "%d%n", "label"), "vpr ERROR\n");
}

// Grouping comes after the padding: "%12ld" gives five spaces and seven digits, and the two commas
// then widen the text to 14. A 16-bit -1 prints as ffff in hexadecimal, not with the sign bits of
// a wider int.
TEST(Vpr, KeepsASafeCallersFormatExact) {
  expect_printed({
      {2.4, "%8.3Lf", "   2.400"},  // a long double modifier with a double
      {2.4, "%+.2lf%%", "+2.40%"},
      {std::int16_t{-1}, "%x d", "ffff d"},
      {std::uint16_t{65535}, "du", "-1u"},
      {std::int32_t{1234567}, "Ld", "1,234,567"},
      {std::int32_t{1234567}, "%12ld", "     1,234,567"},
  });
}

#ifndef NDEBUG
// The assertion exists only in builds without NDEBUG, hence the guard around this test.
TEST(VprDeathTest, AssertsOnAValueOfAnotherKind) {
  std::ostringstream out;
  const std::int16_t value = 5;
  EXPECT_DEATH(vpr(out, "", &value, "lf"), "refers_to_kind");
}
#endif

}  // namespace
}  // namespace gudgeon
