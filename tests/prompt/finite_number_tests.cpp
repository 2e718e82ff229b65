/*
 * Checks the line shown for an answer that parse_finite_number rejects, and the trimming of white
 * space. Each refused text goes through both functions, so the table also pins down what is not
 * accepted as a number.
 */
#include "prompt/finite_number.h"

#include <gtest/gtest.h>

#include <string>

namespace gudgeon {
namespace {

TEST(NumberRefusal, NamesTheAnswerAndWhyItIsNoNumber) {
  struct Case {
    // Held as a std::string because one case contains a NUL, at which a char pointer would end.
    std::string typed;
    const char* line;
  };
  // The hint depends on the commas. A single comma between digits is taken for a decimal comma,
  // even in "1,000". Proper groups of three with two commas, or with a point behind them, are
  // taken for separators. "12,34,5" and "1234,567,890" fit neither and get no hint.
  const Case cases[] = {
      {"2,4", R"(not a number: "2,4" (use a point for decimals))"},
      {"-0,5", R"(not a number: "-0,5" (use a point for decimals))"},
      {"1,234.5", R"(not a number: "1,234.5" (leave out the thousands separators))"},
      {"1,234,567", R"(not a number: "1,234,567" (leave out the thousands separators))"},
      {"1e400", R"(not a finite number: "1e400" (too large))"},
      {"-1e400", R"(not a finite number: "-1e400" (too large))"},
      {"nan", R"(not a finite number: "nan")"},
      {"-inf", R"(not a finite number: "-inf")"},
      {"Infinity", R"(not a finite number: "Infinity")"},
      {"abc", R"(not a number: "abc")"},
      {"3.75 mm", R"(not a number: "3.75 mm")"},
      {"3x", R"(not a number: "3x")"},
      {"0x10", R"(not a number: "0x10")"},
      {"+-3", R"(not a number: "+-3")"},
      {",", R"(not a number: ",")"},
      {"2,4,", R"(not a number: "2,4,")"},
      {"12,34", R"(not a number: "12,34" (use a point for decimals))"},
      {"12,34,5", R"(not a number: "12,34,5")"},
      {"1,2345", R"(not a number: "1,2345" (use a point for decimals))"},
      {"1234,567,890", R"(not a number: "1234,567,890")"},
      {"-1,000.5e3", R"(not a number: "-1,000.5e3" (leave out the thousands separators))"},
      {"1,000", R"(not a number: "1,000" (use a point for decimals))"},
      // What a terminal would act on is shown, not sent.
      {"\x1b[2J", R"(not a number: "\x1b[2J")"},
      {std::string("1\0"
                   "2",
                   3),
       R"(not a number: "1\x002")"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_finite_number(c.typed)) << c.line;
    EXPECT_EQ(number_refusal(c.typed), c.line);
  }
}

TEST(NumberRefusal, TrimmedLeavesTheAnswerBetweenItsWhiteSpace) {
  EXPECT_EQ(trimmed(" \t 2.5 \r"), "2.5");
  // White space inside the answer stays, so "2 5" is not joined into 25.
  EXPECT_EQ(trimmed("2 5"), "2 5");
  EXPECT_EQ(trimmed("   "), "");
  EXPECT_EQ(trimmed(""), "");
}

}  // namespace
}  // namespace gudgeon
