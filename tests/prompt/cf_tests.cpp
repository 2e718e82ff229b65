/*
 * Checks how a conversion text is turned into a kind number, with a negative result when it names
 * no kind. conversion_kind gives the number alone; cf gives the same number and also writes an
 * error line to its stream when it is negative. conversion_letter_position is tested separately,
 * for the place of the floating letter.
 */
#include "prompt/cf.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

struct KindCase {
  std::string_view conversion;
  int kind;
};

TEST(Cf, ClassifiesEveryConversionOfTheKindTable) {
  // Apart from c and s, the numbers fit a sum: -1 with no letter, 4 for d or i, 5 for u, 8 for a
  // floating letter, plus 2 for an l, less 2 for an h, at most 9. So "hf" is 6, "hlf" is 8, and a
  // lone "l" is 1, the same as "s".
  const std::vector<KindCase> cases = {
      {"c", 0},   {"%5c", 0}, {"s", 1},  {"%-10s", 1},  {"hd", 2},  {"hi", 2},    {"hu", 3},
      {"d", 4},   {"i", 4},   {"u", 5},  {"ld", 6},     {"li", 6},  {"Ld", 6},    {"lu", 7},
      {"f", 8},   {"e", 8},   {"E", 8},  {"g", 8},      {"G", 8},   {"F", 8},     {"lf", 9},
      {"Lf", 9},  {"le", 9},  {"lg", 9}, {"%8.3lf", 9}, {"l", 1},   {"L", 1},     {"hf", 6},
      {"hlf", 8}, {"du", 5},  {"ud", 5}, {"dg", 8},     {"cs", 0},  {"lf cm", 0}, {"lf kg", 9},
      {"x", -1},  {"%x", -1}, {"", -1},  {"h", -3},     {"hl", -1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE("conversion \"" + std::string(c.conversion) + "\"");
    std::ostringstream out;
    EXPECT_EQ(cf(out, c.conversion), c.kind);
    EXPECT_EQ(conversion_kind(c.conversion), c.kind);
    EXPECT_EQ(out.str(), c.kind < 0 ? "cf ERROR\n" : "");
  }
}

TEST(Cf, CountsCharactersWhereverTheyStandNotTheirOrder) {
  // A c anywhere wins, even behind a complete floating format; an l before or after the
  // letter widens alike.
  EXPECT_EQ(conversion_kind("%8.3lf c"), kind_character);
  EXPECT_EQ(conversion_kind("fl"), kind_double);
  // The u outranks the d and gives 5; the h behind the space still takes off 2, leaving 3.
  EXPECT_EQ(conversion_kind("du h"), kind_uint8);
  EXPECT_EQ(conversion_kind("deg"), kind_float);
}

TEST(Cf, ReportsEveryUnusableCallOnItsOwnLine) {
  std::ostringstream out;
  EXPECT_LT(cf(out, "x"), 0);
  EXPECT_LT(cf(out, "h"), 0);
  EXPECT_EQ(cf(out, "lf"), kind_double);
  EXPECT_EQ(out.str(), "cf ERROR\ncf ERROR\n");
}

TEST(Cf, TakesTheFirstFloatingLetterAsTheConversionLetter) {
  const std::vector<std::pair<std::string_view, std::size_t>> cases = {
      {"lf", 1},    {"Le", 1}, {"lg", 1}, {"%8.3lf", 5}, {"lf kg", 1},
      {"kg lf", 1}, {"dg", 1}, {"G", 0},  {"E", 0},
  };
  for (const auto& [conversion, position] : cases) {
    SCOPED_TRACE(std::string(conversion));
    EXPECT_EQ(conversion_letter_position(conversion), position);
  }
  // Without a floating letter the position is npos, so a caller has to test for it before
  // indexing.
  EXPECT_EQ(conversion_letter_position("ld"), std::string_view::npos);
  EXPECT_EQ(conversion_letter_position(""), std::string_view::npos);
}

}  // namespace
}  // namespace gudgeon
