/*
 * Checks that a printf-style format is examined before it is used. check_format accepts a format
 * with exactly one conversion that suits the argument type and splits it into a CheckedFormat;
 * format_integer, format_floating and format_text then print from that. format_with_precision
 * needs no format and is given the letter and precision directly.
 */
#include "prompt/value_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

struct CheckCase {
  std::string_view format;
  ArgumentType type;
};

TEST(ValueFormat, AcceptsOneConversionThatAgreesWithTheArgument) {
  // A doubled percent is literal text and does not count as a conversion. In "%du" the conversion
  // ends at the d, and the u is text behind it.
  const std::vector<CheckCase> accepted = {
      {"%8.3lf", ArgumentType::floating},  {"%8.3Lf", ArgumentType::floating},
      {"%.f", ArgumentType::floating},     {"%a", ArgumentType::floating},
      {"%#08.2e", ArgumentType::floating}, {"%5c", ArgumentType::integer},
      {"%-5d", ArgumentType::integer},     {"%+d kg", ArgumentType::integer},
      {"%#x", ArgumentType::integer},      {"%hhd", ArgumentType::integer},
      {"%lu", ArgumentType::integer},      {"%Ld", ArgumentType::integer},
      {"%du", ArgumentType::integer},      {"%-10s", ArgumentType::text},
      {"%.3s", ArgumentType::text},        {"100%% %d%%", ArgumentType::integer},
  };
  for (const CheckCase& c : accepted) {
    SCOPED_TRACE(std::string(c.format));
    EXPECT_TRUE(check_format(c.format, c.type).has_value());
  }
}

TEST(ValueFormat, RefusesFormatsTheCLibraryCouldNotBeGivenSafely) {
  // Some of these would make printf fetch an argument that is not passed (a second %d, a star) or
  // write through one (%n). Others, such as "%#d", "%05s" and "%.2c", combine flags or a precision
  // with a letter for which C leaves the result undefined. A width or precision of 1000 is
  // refused, while 999 is accepted further down.
  const std::vector<CheckCase> refused = {
      {"", ArgumentType::integer},         {"kg", ArgumentType::integer},
      {"100%%", ArgumentType::integer},    {"%", ArgumentType::integer},
      {"%d%", ArgumentType::integer},      {"%d %d", ArgumentType::integer},
      {"%d%n", ArgumentType::integer},     {"%n", ArgumentType::integer},
      {"%*d", ArgumentType::integer},      {"%.*f", ArgumentType::floating},
      {"%1$d", ArgumentType::integer},     {"%'d", ArgumentType::integer},
      {"%p", ArgumentType::integer},       {"%s", ArgumentType::integer},
      {"%f", ArgumentType::integer},       {"%d", ArgumentType::text},
      {"%c", ArgumentType::floating},      {"%x", ArgumentType::floating},
      {"%#d", ArgumentType::integer},      {"%05s", ArgumentType::text},
      {"%.2c", ArgumentType::integer},     {"%1000d", ArgumentType::integer},
      {"%.1000f", ArgumentType::floating}, {"%\nd", ArgumentType::integer},
  };
  for (const CheckCase& c : refused) {
    SCOPED_TRACE(std::string(c.format));
    EXPECT_FALSE(check_format(c.format, c.type).has_value());
  }
}

TEST(ValueFormat, SplitsTheLiteralTextAroundTheConversion) {
  const std::optional<CheckedFormat> format =
      check_format("at %% %-08.3Lf%% kg", ArgumentType::floating);
  ASSERT_TRUE(format.has_value());
  // The literal parts are stored with %% already reduced to one percent sign, so they must not go
  // through printf again. The L is dropped and just the letter f is kept.
  EXPECT_EQ(format->before, "at % ");
  EXPECT_EQ(format->conversion.flags, "-0");
  EXPECT_EQ(format->conversion.width, 8);
  EXPECT_EQ(format->conversion.precision, 3);
  EXPECT_EQ(format->conversion.letter, 'f');
  EXPECT_EQ(format->after, "% kg");
}

std::string integer_text(std::string_view format, std::uint32_t bits, int width_bits) {
  const std::optional<CheckedFormat> checked = check_format(format, ArgumentType::integer);
  // A refused format yields a word that matches no expected text, so the comparison fails instead
  // of an empty optional being dereferenced.
  return checked ? format_integer(*checked, {bits, width_bits}) : "refused";
}

TEST(ValueFormat, ReadsIntegerBitsInTheWidthTheyArriveIn) {
  // The same sixteen bits are -1 or 65535 depending on the letter. The width has to come with the
  // bits: read as 32 bits, 0xFFFF would print as 65535 even with %d.
  EXPECT_EQ(integer_text("%d", 0xFFFF, 16), "-1");
  EXPECT_EQ(integer_text("%u", 0xFFFF, 16), "65535");
  EXPECT_EQ(integer_text("%x", 0xFFFF, 16), "ffff");
  EXPECT_EQ(integer_text("%hhx", 0xFFFF, 16), "ffff");  // the caller's modifier gives way
  EXPECT_EQ(integer_text("%ld", 0xFFFFFFFF, 32), "-1");
  EXPECT_EQ(integer_text("%Lu", 0xFFFFFFFF, 32), "4294967295");
  EXPECT_EQ(integer_text("%o", 0x8000, 16), "100000");
  EXPECT_EQ(integer_text("%5d", 42, 16), "   42");
  EXPECT_EQ(integer_text("%-5d|", 42, 16), "42   |");
  EXPECT_EQ(integer_text("%+05i", 42, 16), "+0042");
  EXPECT_EQ(integer_text("%du", 65535, 16), "-1u");
  EXPECT_EQ(integer_text("%5c", 'A', 16), "    A");
  // A character takes the low 8 bits: 0xFF41 gives 0x41, the A.
  EXPECT_EQ(integer_text("[%c]", 0xFF41, 16), "[A]");
}

TEST(ValueFormat, EndsTheTextAtACharacterCodeZero) {
  // printf would write two spaces and a NUL here. The text stops before the NUL, so the padding
  // stays, and in the next case the closing bracket is lost.
  EXPECT_EQ(integer_text("%3c", 0, 16), "  ");
  EXPECT_EQ(integer_text("[%c]", 0, 16), "[");
}

TEST(ValueFormat, RewritesTheLengthModifierForTheArgumentPassed) {
  // Passed on unchanged, L would make printf read a long double and %ls a wide string, while the
  // arguments are a double and plain characters.
  const std::optional<CheckedFormat> long_double = check_format("%8.3Lf", ArgumentType::floating);
  ASSERT_TRUE(long_double.has_value());
  EXPECT_EQ(format_floating(*long_double, 2.4), "   2.400");
  const std::optional<CheckedFormat> wide_text = check_format("%-6ls|", ArgumentType::text);
  ASSERT_TRUE(wide_text.has_value());
  EXPECT_EQ(format_text(*wide_text, "abc"), "abc   |");
}

TEST(ValueFormat, ReturnsTextsOfAnyLengthWhole) {
  const std::optional<CheckedFormat> wide = check_format("%999d", ArgumentType::integer);
  ASSERT_TRUE(wide.has_value());
  const std::string text = format_integer(*wide, {7, 16});
  EXPECT_EQ(text.size(), 999u);
  EXPECT_EQ(text.back(), '7');
  // 1e300 written out has a 1 and 300 further digits.
  EXPECT_EQ(format_with_precision('f', 0, 1e300).size(), 301u);
  EXPECT_EQ(format_with_precision('e', 3, 2.4), "2.400e+00");
  EXPECT_EQ(format_with_precision('G', 2, 1.5e-5), "1.5E-05");
}

}  // namespace
}  // namespace gudgeon
