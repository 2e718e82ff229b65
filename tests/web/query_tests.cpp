/*
 * Each test is a table of query strings with the command-line arguments they must turn into,
 * compared in order.
 */
#include "web/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gudgeon {
namespace {

struct QueryCase {
  const char* query;
  std::vector<std::string> arguments;
};

// Empty parameters, as left by "&&" or a trailing "&", give no argument. Only the first "="
// separates name from value, and unknown names pass through unchanged.
TEST(Query, EachParameterBecomesTheOptionOfItsName) {
  const std::vector<QueryCase> cases = {
      {"", {}},
      {"?", {}},
      {"?rod=3&radius=1&step=0.5", {"--rod=3", "--radius=1", "--step=0.5"}},
      {"rod=3", {"--rod=3"}},
      {"?csv=run.csv&rpm=3000&png=plot.png", {"--csv=run.csv", "--rpm=3000", "--png=plot.png"}},
      {"?help", {"--help"}},
      {"?rod=", {"--rod="}},
      {"?frobnicate=1", {"--frobnicate=1"}},
      {"?rod=3&&radius=1&", {"--rod=3", "--radius=1"}},
      {"?output=a=b", {"--output=a=b"}},
  };
  for (const QueryCase& c : cases)
    EXPECT_EQ(query_arguments(c.query), c.arguments) << c.query;
}

// "1", an empty value and no value all give the bare switch, and "0" gives no argument at all.
// Anything else keeps its value.
TEST(Query, BatchIsASwitchThatTheParserJudgesWhenItIsNeitherOnNorOff) {
  const std::vector<QueryCase> cases = {
      {"?batch=1", {"--batch"}}, {"?batch", {"--batch"}},         {"?batch=", {"--batch"}},
      {"?batch=0", {}},          {"?batch=yes", {"--batch=yes"}},
  };
  for (const QueryCase& c : cases)
    EXPECT_EQ(query_arguments(c.query), c.arguments) << c.query;
}

// A plus means a space, so a real plus must arrive as %2B. Names are decoded too: %72 is "r". A
// "%" without two hexadecimal digits after it stays as it is.
TEST(Query, ValuesArePercentDecodedAsTheBrowserEncodesThem) {
  const std::vector<QueryCase> cases = {
      {"?csv=my%20run.csv", {"--csv=my run.csv"}},
      {"?csv=my+run.csv", {"--csv=my run.csv"}},
      {"?rod=%2B3", {"--rod=+3"}},
      {"?csv=%E2%82%AC.csv", {"--csv=\xE2\x82\xAC.csv"}},
      {"?csv=100%", {"--csv=100%"}},
      {"?csv=%zz", {"--csv=%zz"}},
      {"?%72od=3", {"--rod=3"}},
  };
  for (const QueryCase& c : cases)
    EXPECT_EQ(query_arguments(c.query), c.arguments) << c.query;
}

}  // namespace
}  // namespace gudgeon
