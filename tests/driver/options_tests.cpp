/*
 * Feeds argument lists to parse_options and strings to parse_number and checks the outcome, the
 * option values and the exact error texts. A parse ends in run, help, version or usage_error;
 * options are handled in the order given, so the first one that settles the outcome wins, while
 * stray operands are judged after them. The helper parse supplies the program name, so the lists
 * below hold arguments only. The last test measures the usage text itself.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace gudgeon {
namespace {

ParsedOptions parse(std::vector<const char*> arguments) {
  // The first element stands where argv[0] does and is not parsed as an option. The list is taken
  // by value, so the caller's copy stays without it.
  arguments.insert(arguments.begin(), "gudgeon");
  return parse_options(arguments);
}

// Brackets keep empty and spaced arguments visible in failure messages: -o with an empty name
// shows as " [-o] []".
std::string shown(const std::vector<const char*>& arguments) {
  std::string text;
  for (const char* a : arguments)
    text.append(" [").append(a).append("]");
  return text;
}

TEST(ParseNumber, TakesOnlyWholeFiniteNumbers) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Overflow and underflow part ways here: 1e400 is refused because no finite double holds it,
  // while 1e-400 is accepted as zero and keeps its sign. 2e-324 is less than half the smallest
  // subnormal, about 4.9e-324, so it rounds to zero, but 1e-310 is still representable. One
  // leading plus is allowed; spaces, hexadecimal and trailing characters are not.
  const Case cases[] = {
      {"3", 3.0},        {"-2.5", -2.5},  {"+0.6", 0.6},      {".5", 0.5},      {"5.", 5.0},
      {"1e3", 1000.0},   {"-0", -0.0},    {"1e-310", 1e-310}, {"abc", {}},      {"", {}},
      {"1e400", {}},     {"-1e400", {}},  {"1e-400", 0.0},    {"nan", {}},      {"inf", {}},
      {"-1e-400", -0.0}, {"2e-324", 0.0}, {"1e-999999", 0.0}, {"1e999999", {}}, {"-inf", {}},
      {"3x", {}},        {" 3", {}},      {"3 ", {}},         {"+-3", {}},      {"++3", {}},
      {"+", {}},         {"0x10", {}},    {"1,5", {}},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = parse_number(c.text);
    // The assertion ends the test on a mismatch, so *c.value below is read only when both sides
    // hold a number.
    ASSERT_EQ(got.has_value(), c.value.has_value()) << "'" << c.text << "'";
    if (got) {
      EXPECT_EQ(*got, *c.value) << c.text;
      // -0.0 == 0.0 is true, so the comparison above cannot tell a lost sign; signbit can.
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value)) << c.text;
    }
  }
  // Too large although its exponent is negative: the value decides, not the exponent's sign.
  EXPECT_FALSE(parse_number("1" + std::string(400, '0') + "e-10"));
}

TEST(ParseOptions, NoArgumentsIsTheDialogueOfOld) {
  const ParsedOptions p = parse({});
  ASSERT_EQ(p.outcome, ParseOutcome::run);
  // An empty optional means the value was not given on the command line, which is different from a
  // given zero.
  EXPECT_FALSE(p.options.given.rod_length);
  EXPECT_FALSE(p.options.given.crank_radius);
  EXPECT_FALSE(p.options.given.angle_step);
  EXPECT_EQ(p.options.report_name, "TOLM.OUT");
  EXPECT_EQ(p.options.csv_name, "");
  EXPECT_EQ(p.options.png_name, "");
  EXPECT_FALSE(p.options.rpm);
  EXPECT_EQ(p.options.mode, RunMode::interactive);
  EXPECT_EQ(p.options.screen, ScreenChoice::automatic);
}

TEST(ParseOptions, ShortLongAndAttachedFormsGiveTheSameValues) {
  // An abbreviation needs enough letters to fit a single option: --ro and --ra are enough, whereas
  // --r also fits --rpm and is refused as ambiguous.
  const std::vector<std::vector<const char*>> spellings = {
      {"-l", "3", "-r", "1", "-s", "0.5", "-o", "run.txt"},
      {"-l3", "-r1", "-s0.5", "-orun.txt"},
      {"--rod", "3", "--radius", "1", "--step", "0.5", "--output", "run.txt"},
      {"--rod=3", "--radius=1", "--step=0.5", "--output=run.txt"},
      {"--ro=3", "--ra=1", "--st=0.5", "--out=run.txt"},  // unique abbreviations
  };
  for (const auto& arguments : spellings) {
    const ParsedOptions p = parse(arguments);
    ASSERT_EQ(p.outcome, ParseOutcome::run) << shown(arguments) << ": " << p.error;
    EXPECT_EQ(p.options.given.rod_length, 3.0) << shown(arguments);
    EXPECT_EQ(p.options.given.crank_radius, 1.0) << shown(arguments);
    EXPECT_EQ(p.options.given.angle_step, 0.5) << shown(arguments);
    EXPECT_EQ(p.options.report_name, "run.txt") << shown(arguments);
  }
}

TEST(ParseOptions, TheDoneWhenCommandAsksForEverything) {
  const ParsedOptions p =
      parse({"--batch", "--rod", "3", "--radius", "1", "--step", "0.5", "-o", "run.txt", "--csv",
             "run.csv", "--png", "run.png", "--rpm", "3000", "--headless"});
  ASSERT_EQ(p.outcome, ParseOutcome::run) << p.error;
  EXPECT_EQ(p.options.mode, RunMode::batch);
  EXPECT_EQ(p.options.screen, ScreenChoice::headless);
  EXPECT_EQ(p.options.csv_name, "run.csv");
  EXPECT_EQ(p.options.png_name, "run.png");
  EXPECT_EQ(p.options.rpm, 3000.0);
  EXPECT_EQ(p.options.verbosity, Verbosity::normal);
}

TEST(ParseOptions, QuietIsAskedForByEitherName) {
  // Only the first inner list names its type; the loop's element type is deduced from it and the
  // others convert to it.
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"-q"}, {"--quiet"}, {"--batch", "-q"}, {"--qu"}}) {
    const ParsedOptions p = parse(arguments);
    ASSERT_EQ(p.outcome, ParseOutcome::run) << p.error << shown(arguments);
    EXPECT_EQ(p.options.verbosity, Verbosity::quiet) << shown(arguments);
  }
  EXPECT_EQ(parse({"--quiet=yes"}).error, "--quiet: takes no value");
}

TEST(ParseOptions, NegativeLengthsAndValuesThatLookLikeOptionsAreValues) {
  // No range is enforced on the lengths, as at the prompts.
  const ParsedOptions p = parse({"--rod", "-3", "-r", "-1e-3", "-o", "-weird"});
  ASSERT_EQ(p.outcome, ParseOutcome::run) << p.error;
  EXPECT_EQ(p.options.given.rod_length, -3.0);
  EXPECT_EQ(p.options.given.crank_radius, -1e-3);
  EXPECT_EQ(p.options.report_name, "-weird");
}

TEST(ParseOptions, TheLastOfARepeatedOptionCounts) {
  const ParsedOptions p = parse({"--rod=2", "--rod=7", "-o", "a", "-o", "b"});
  ASSERT_EQ(p.outcome, ParseOutcome::run);
  EXPECT_EQ(p.options.given.rod_length, 7.0);
  EXPECT_EQ(p.options.report_name, "b");
}

TEST(ParseOptions, HelpAndVersionWinWhenTheyComeFirst) {
  struct Case {
    std::vector<const char*> arguments;
    ParseOutcome outcome;
  };
  // Parsing stops at the first help, version or bad value. That is why --frob after --help goes
  // unnoticed, while --rod=abc before --help is an error.
  const Case cases[] = {
      {{"--help"}, ParseOutcome::help},
      {{"-h"}, ParseOutcome::help},
      {{"--version"}, ParseOutcome::version},
      {{"-V"}, ParseOutcome::version},
      {{"--batch", "--help", "--frob"}, ParseOutcome::help},
      {{"-V", "--rod=abc"}, ParseOutcome::version},
      {{"--rod=abc", "--help"}, ParseOutcome::usage_error},
      {{"stray", "--help"}, ParseOutcome::help},  // operands are looked at last
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse(c.arguments).outcome, c.outcome) << shown(c.arguments);
}

TEST(ParseOptions, EachUsageErrorIsOneLineThatNamesTheProblem) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // A missing value is reported under the spelling typed, as in -l, but a bad value under the long
  // name, as in --radius for -r. The bare -- ends the options, so the --rod after it is an
  // operand. The --rpm cases with a bad value also pass --csv, so that its absence cannot be the
  // complaint. A step of 1e-6 would need 180,000,000 steps.
  const Case cases[] = {
      {{"--frob"}, "--frob: unknown option"},
      {{"--frob=3"}, "--frob: unknown option"},
      {{"-x"}, "-x: unknown option"},
      {{"--r=3"}, "--r: ambiguous option; it could be --rod, --radius, --rpm"},
      {{"--batch=yes"}, "--batch: takes no value"},
      {{"--help=me"}, "--help: takes no value"},
      {{"file.txt"}, "'file.txt': unexpected argument; gudgeon takes options only"},
      {{"--batch", "--", "--rod"}, "'--rod': unexpected argument; gudgeon takes options only"},
      {{"--rod"}, "--rod: needs a value"},
      {{"-l"}, "-l: needs a value"},
      {{"--csv"}, "--csv: needs a value"},
      {{"--rod=abc"}, "--rod: 'abc' is not a finite number"},
      {{"--rod="}, "--rod: '' is not a finite number"},
      {{"-r", "1e400"}, "--radius: '1e400' is not a finite number"},
      {{"-r", "nan"}, "--radius: 'nan' is not a finite number"},
      {{"-s", "3x"}, "--step: '3x' is not a finite number"},
      {{"-s", "0"}, "--step: '0' must be positive and reach 180 in at most 10,000,000 steps"},
      {{"-s", "-5"}, "--step: '-5' must be positive and reach 180 in at most 10,000,000 steps"},
      {{"-s", "1e-6"}, "--step: '1e-6' must be positive and reach 180 in at most 10,000,000 steps"},
      {{"--csv=a.csv", "--rpm=0"}, "--rpm: '0' must be positive"},
      {{"--csv=a.csv", "--rpm=-60"}, "--rpm: '-60' must be positive"},
      {{"--csv=a.csv", "--rpm=fast"}, "--rpm: 'fast' is not a finite number"},
      {{"--rpm=3000"}, "--rpm: needs --csv, where velocity and acceleration are written"},
      {{"-o", ""}, "--output: needs a file name"},
      {{"--png="}, "--png: needs a file name"},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.arguments);
    EXPECT_EQ(p.outcome, ParseOutcome::usage_error) << shown(c.arguments);
    EXPECT_EQ(p.error, c.error) << shown(c.arguments);
    // Callers can print the text as a single line and add the line end themselves.
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << shown(c.arguments);
  }
}

// Whether two names are one file only the file system can tell (output_names.h).
TEST(ParseOptions, LeavesNamesOfOneFileToTheCheckOnTheFileSystem) {
  const ParsedOptions p = parse({"--csv=TOLM.OUT", "--png=./TOLM.OUT"});
  EXPECT_EQ(p.outcome, ParseOutcome::run);
  EXPECT_EQ(p.options.csv_name, "TOLM.OUT");
}

TEST(ParseOptions, AStepIsTakenWhenTheSweepFinishesInTenMillionSteps) {
  // The limit applies to 180 divided by the step, so it excludes tiny steps but sets no upper
  // bound: a step of 1000 passes 180 at once and leaves only the angle 0.
  EXPECT_EQ(parse({"-s", "1e-5"}).outcome, ParseOutcome::usage_error);  // 18 million
  EXPECT_EQ(parse({"-s", "2e-5"}).outcome, ParseOutcome::run);          // 9 million
  EXPECT_EQ(parse({"-s", "1000"}).outcome, ParseOutcome::run);          // 0 alone
}

TEST(ParseOptions, ParsingTwiceGivesTheSameAnswer) {
  // getopt keeps its place between calls; each parse must start afresh.
  for (int i = 0; i < 2; ++i) {
    // The unknown option ends a parse early and the next list puts an operand before its option.
    // Going round twice makes each list follow the other, so a position left over from either
    // would show.
    EXPECT_EQ(parse({"-x"}).error, "-x: unknown option");
    const ParsedOptions p = parse({"stray", "-l", "4"});
    EXPECT_EQ(p.error, "'stray': unexpected argument; gudgeon takes options only");
  }
}

TEST(UsageText, FitsAnEightyColumnTerminalAndNamesEveryOption) {
  const std::string text = usage_text;
  std::size_t from = 0;
  // end - from is the length without the line end, so 79 leaves the last column of the terminal
  // free. Each search resumes one past the line end just found.
  for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_LE(end - from, 79u) << text.substr(from, end - from);
  // from now stands just past the last line end. For "ab\n" that is 3, the size; for "ab\ncd" it
  // is 3 against a size of 5, so an unfinished last line fails.
  EXPECT_EQ(from, text.size()) << "the text must end with a line end";
  for (const char* name : {"--rod", "--radius", "--step", "--output", "--batch", "--headless",
                           "--png", "--csv", "--rpm", "--quiet", "--help", "--version"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace gudgeon
