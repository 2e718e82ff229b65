/*
 * Checks the console questions: vin, which writes a prompt with the default in brackets and stores
 * what one line gives, and vin_number, which asks again until the answer is a whole finite number
 * or empty. Streams built from strings stand in for the keyboard and the console, and the ask
 * helper runs one vin call and returns the console text with the stored value. An AnyValue holds
 * the variable, so a comparison covers its kind as well as its value. Two small stream buffers
 * check that the prompt is flushed before the first read.
 */
#include "prompt/vin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "tests/prompt/any_value.h"

namespace gudgeon {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

using testing_support::AnyValue;
using testing_support::text_buffer;

// A value no case expects, so a variable left alone is told from one that was written.
AnyValue untouched_like(const AnyValue& kind_of) {
  AnyValue value = kind_of;
  std::visit(
      [](auto& held) {
        using Held = std::remove_reference_t<decltype(held)>;
        // The text buffer needs its own branch, since 99 cannot be cast to it. For the other kinds
        // 99 fits even the narrowest, a signed 8-bit integer.
        if constexpr (std::is_same_v<Held, TextBuffer>) {
          held = text_buffer("old");
        } else {
          held = static_cast<Held>(99);
        }
      },
      value);
  return value;
}

// What one call left behind: everything written to the console, and the variable as it was
// afterwards.
struct Answer {
  std::string console;
  AnyValue stored;
};

// The variable is taken by value; its alternative decides which kind of destination vin is given.
Answer ask(std::string_view label, AnyValue variable, std::string_view conversion,
           double default_value, std::string_view unit, std::string_view typed) {
  std::istringstream in{std::string(typed)};
  std::ostringstream out;
  // The pointer leads into the local variable, so vin writes there and the return below picks up
  // the change. The lambda states its return type because std::visit needs one common type, while
  // &held has a different one for each alternative.
  const ValueRef destination = std::visit([](auto& held) -> ValueRef { return &held; }, variable);
  vin(in, out, label, destination, conversion, default_value, unit);
  return {out.str(), variable};
}

struct PromptCase {
  std::string_view label;
  double default_value;
  std::string_view unit;
  std::string_view shown;
};

TEST(Vin, ShowsTheProgramsThreePromptsAndTakesTheirDefaults) {
  const std::vector<PromptCase> cases = {
      {"Connecting rod length", 2.4, "", "Connecting rod length [2.4] ? "},
      {"Crank radius", 0.6, "", "Crank radius [0.6] ? "},
      {"Angular increment", 5.0, "deg", "Angular increment [5 deg] ? "},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::string(c.label));
    // The variable starts at 0, unlike the defaults, so the stored default proves that an empty
    // line writes it.
    const Answer answer = ask(c.label, 0.0, "lf", c.default_value, c.unit, "\n");
    EXPECT_EQ(answer.console, c.shown);
    EXPECT_EQ(answer.stored, AnyValue{c.default_value});
  }
}

struct TypedCase {
  std::string_view typed;
  double stored;
};

TEST(Vin, StoresTheNumberTheLineStartsWithOrElseTheDefault) {
  // Text behind the number is ignored, and a line with no number at its start takes the default
  // without asking again, unlike vin_number.
  const std::vector<TypedCase> cases =
      {
          {"\n", 0.6},     {"abc\n", 0.6}, {"  3.75 mm\n", 3.75},
          {"1e1\n", 10.0}, {"-2\n", -2.0}, {"1,5\n", 1.0},
          {"   \n", 0.6},  {"0\n", 0.0},   {"1e999\n", infinity},  // no range test
          {"", 0.6},                                               // end of input
          {"7", 7.0},  // a last line without its line end
      };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE("typed \"" + std::string(c.typed) + "\"");
    const Answer answer = ask("Crank radius", 0.0, "lf", 0.6, "", c.typed);
    EXPECT_EQ(answer.console, "Crank radius [0.6] ? ");
    EXPECT_EQ(answer.stored, AnyValue{c.stored});
  }
}

TEST(Vin, ShowsADefaultWithSeparatorsThatCannotBeTypedBack) {
  const Answer answer = ask("Load", 0.0, "lf", 1234.5, "kg", "1,234.5\n");
  EXPECT_EQ(answer.console, "Load [1,234.5 kg] ? ");
  // Reading ends at the comma, so the default typed back as shown stores 1.
  EXPECT_EQ(answer.stored, AnyValue{1.0});
}

TEST(Vin, BeginsWithTheBracketWhenTheLabelIsEmpty) {
  EXPECT_EQ(ask("", 0.0, "lf", 2.4, "", "\n").console, " [2.4] ? ");
}

TEST(Vin, ShowsAUnitOfAnyLengthWhole) {
  const std::string unit(50, 'm');
  EXPECT_EQ(ask("L", 0.0, "lf", 2.4, unit, "\n").console, "L [2.4 " + unit + "] ? ");
}

// The kind of the stored value also selects the variable, so it has to be the kind that the
// conversion names.
struct KindCase {
  std::string_view conversion;
  double default_value;
  std::string_view typed;
  std::string_view shown;  // what follows "v ["
  AnyValue stored;
};

// Each case asked with the label "v": the brackets as shown and the value stored.
void expect_answers(const std::vector<KindCase>& cases) {
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.conversion << "\" typed \"" << c.typed << '"');
    const Answer answer =
        ask("v", untouched_like(c.stored), c.conversion, c.default_value, "", c.typed);
    EXPECT_EQ(answer.console, "v [" + std::string(c.shown));
    EXPECT_EQ(answer.stored, c.stored);
  }
}

TEST(Vin, ConvertsDefaultAndLineIntoTheVariablesKind) {
  // The bracket shows the default after its conversion to the kind, not as it was passed: 300 for
  // "hu" appears as 44, and 200 for "hd" as 200 - 256 = -56. Integers are shown with separators,
  // but what is typed goes through the same narrowing without them.
  const std::vector<KindCase> cases = {
      {"d", 7.9, "", "7] ? ", std::int16_t{7}},
      {"d", -7.9, "", "-7] ? ", std::int16_t{-7}},
      {"d", 7.9, "12", "7] ? ", std::int16_t{12}},
      {"d", 5.0, " +8 apples", "5] ? ", std::int16_t{8}},
      {"d", 5.0, "abc", "5] ? ", std::int16_t{5}},
      {"hu", 300.0, "", "44] ? ", std::uint8_t{44}},
      {"hu", 300.0, "300", "44] ? ", std::uint8_t{44}},
      {"hd", 200.0, "", "-56] ? ", std::int8_t{-56}},
      {"u", 65535.0, "", "65,535] ? ", std::uint16_t{65535}},
      {"lu", -1.0, "", "4,294,967,295] ? ", std::uint32_t{4294967295u}},
      {"ld", 1234567.0, "", "1,234,567] ? ", std::int32_t{1234567}},
      {"c", 65.0, "", "A] ? ", 'A'},
      {"c", 65.0, " x", "A] ? ", ' '},  // "%c" keeps white space
      {"c", 65.0, "xyz", "A] ? ", 'x'},
      {"c", 321.0, "", "A] ? ", 'A'},  // 321 keeps its low 8 bits, 65
      {"f", 2.4, "", "2.4] ? ", 2.4f},
      {"f", 2.4, "0.1", "2.4] ? ", 0.1f},
      {"%8.3lf", 2.4, "", "   2.400] ? ", 2.4},
  };
  expect_answers(cases);
}

TEST(Vin, GivesEveryValueOutOfRangeADefinedResult) {
  // Typed numbers wrap: 70000 - 65536 = 4464. For "hd" the low 16 bits are taken and then the low
  // 8, so -129 is 0xFF7F and then 0x7F, or 127.
  const std::vector<KindCase> cases = {
      {"d", 0.0, "70000", "0] ? ", std::int16_t{4464}},  // modulo 2^16
      {"u", 0.0, "-1", "0] ? ", std::uint16_t{65535}},
      {"hd", 0.0, "65537", "0] ? ", std::int8_t{1}},  // 16 bits, then the low 8
      {"hd", 0.0, "-129", "0] ? ", std::int8_t{127}},
      {"ld", 0.0, "4294967295", "0] ? ", std::int32_t{-1}},
      {"ld", 0.0, "4294967296", "0] ? ", std::int32_t{0}},
      {"lu", 0.0, "-1", "0] ? ", std::uint32_t{4294967295u}},
      {"ld", 1e300, "", "0] ? ", std::int32_t{0}},
      {"ld", 1099511627781.0, "", "5] ? ", std::int32_t{5}},  // 2^40 + 5
      {"d", std::numeric_limits<double>::quiet_NaN(), "", "0] ? ", std::int16_t{0}},
      {"hu", -infinity, "", "0] ? ", std::uint8_t{0}},
      {"f", 1e300, "", "inf] ? ", std::numeric_limits<float>::infinity()},
      {"f", 0.0, "1e39", "0] ? ", std::numeric_limits<float>::infinity()},
  };
  expect_answers(cases);
}

TEST(Vin, ShowsATextInTheBracketsAndReplacesItOnlyByALine) {
  // For a text the variable's present content acts as the default, so an empty line leaves it
  // alone and the 1.0 and "deg" passed here have no effect.
  const Answer kept = ask("Name", text_buffer("abc"), "s", 1.0, "deg", "\n");
  EXPECT_EQ(kept.console, "Name [abc] ? ");  // neither the default nor the unit
  EXPECT_EQ(text_of(std::get<TextBuffer>(kept.stored)), "abc");
  const Answer replaced = ask("Name", text_buffer("abcdef"), "l", 1.0, "", "xyz\n");
  // The old text was longer; no "def" may remain behind the new one.
  EXPECT_EQ(text_of(std::get<TextBuffer>(replaced.stored)), "xyz");
}

TEST(Vin, TakesOnlyTheFirstThirtyNineCharactersOfALine) {
  const std::string long_line = std::string(45, 'w');
  const Answer text = ask("Name", text_buffer("abc"), "s", 0.0, "", long_line + "\n");
  EXPECT_EQ(text_of(std::get<TextBuffer>(text.stored)), std::string(39, 'w'));
  // The 5 stands in column 40, beyond what is converted.
  const Answer number = ask("v", 0.0, "lf", 2.4, "", std::string(39, ' ') + "5\n");
  EXPECT_EQ(number.stored, AnyValue{2.4});
}

TEST(Vin, ReadsExactlyOneWholeLinePerCall) {
  // The first line is longer than the 39 characters used. Its tail must be discarded with it, or
  // the second call would read "5 left over" and store 5 instead of 7.
  std::istringstream in(std::string(39, ' ') + "5 left over\n7\n8\n");
  std::ostringstream out;
  double first = 0.0;
  double second = 0.0;
  vin(in, out, "a", &first, "lf", 2.4, "");
  vin(in, out, "b", &second, "lf", 2.4, "");
  EXPECT_EQ(first, 2.4);
  EXPECT_EQ(second, 7.0);
  std::string rest;
  EXPECT_TRUE(std::getline(in, rest));
  EXPECT_EQ(rest, "8");
}

TEST(Vin, ReportsAnUnusableConversionAndReadsNothing) {
  std::istringstream in("42\n");
  std::ostringstream out;
  std::int16_t value = 99;
  vin(in, out, "Label", &value, "x", 5.0, "deg");
  // The label and opening bracket are already written when the conversion is found unusable, so
  // the error lines follow them. The call then ends without a question, leaving both the variable
  // and the input line as they were.
  EXPECT_EQ(out.str(), "Label [cf ERROR\nVIN ERROR\n");
  EXPECT_EQ(value, 99);
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "42");
}

TEST(Vin, StillReadsTheLineWhenTheDefaultCannotBeShown) {
  // "lf cm" names a character, which "%lf" cannot print.
  const Answer answer = ask("v", 'z', "lf cm", 65.0, "", "q\n");
  EXPECT_EQ(answer.console, "v [vpr ERROR\n] ? ");
  EXPECT_EQ(answer.stored, AnyValue{'q'});
}

// Keeps what is written until a flush, as a console's buffer does.
class HeldOutput : public std::streambuf {
 public:
  const std::string& flushed() const { return flushed_; }

 protected:
  // No put area is set, so characters written one at a time arrive here and longer runs in xsputn.
  // Both append to the same pending text, which keeps them in order.
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_.push_back(traits_type::to_char_type(c));
    }
    // Any value but eof means success, and not_eof guarantees one even when c is eof itself.
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    return count;
  }
  // Called when the stream is flushed. Nothing else moves pending text to the flushed side, so a
  // prompt without a flush stays invisible to WatchedInput.
  int sync() override {
    flushed_ += pending_;
    pending_.clear();
    return 0;
  }

 private:
  std::string pending_;
  std::string flushed_;
};

// Serves its text and notes what the console had shown when the first read came.
class WatchedInput : public std::streambuf {
 public:
  WatchedInput(std::string text, const HeldOutput& console)
      : text_(std::move(text)), console_(console) {}
  const std::string& shown_at_read() const { return shown_at_read_; }

 protected:
  // Called when the stream needs a character and has none buffered. The first call records the
  // console and hands over the whole text at once; later calls report the end of input, so the
  // record is not overwritten by what is shown afterwards.
  int_type underflow() override {
    if (served_ || text_.empty()) {
      return traits_type::eof();
    }
    served_ = true;
    shown_at_read_ = console_.flushed();
    // The stream reads straight from text_, so the string must not be changed once this is set.
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return traits_type::to_int_type(text_.front());
  }

 private:
  std::string text_;
  // Held by reference, so the console buffer has to outlive this object.
  const HeldOutput& console_;
  std::string shown_at_read_;
  bool served_ = false;
};

TEST(Vin, PutsThePromptOnTheConsoleBeforeReading) {
  HeldOutput console;
  std::ostream out(&console);
  WatchedInput keyboard("3\n", console);
  // This stream is not tied to out, as std::cin is to std::cout, so reading does not flush the
  // prompt by itself; vin has to do it.
  std::istream in(&keyboard);
  double value = 0.0;
  vin(in, out, "Angular increment", &value, "lf", 5.0, "deg");
  EXPECT_EQ(keyboard.shown_at_read(), "Angular increment [5 deg] ? ");
  EXPECT_EQ(value, 3.0);
}

struct NumberCase {
  std::string typed;
  double stored;
  std::vector<std::string> refusals;  // each refused answer's line, in order
};

// The program's questions: asked until the answer is wholly a number or empty, each
// refusal one line of its own, the question shown again after it.
TEST(VinNumber, TakesOnlyWholeFiniteNumbersAndAsksAgainOtherwise) {
  // One character more than an answer may have.
  const std::string cut(40, '1');
  // A refusal is followed by another question, so the input of such a case needs a further line or
  // ends there and takes the default. The 40-character answer of blanks and a 5 is refused as too
  // long, where vin would cut it and use the default.
  const std::vector<NumberCase> cases = {
      {"2.5\n", 2.5, {}},
      {"  3.75 \t\n", 3.75, {}},
      {"-2\n", -2.0, {}},  // negative and zero lengths are the user's to give
      {"0\n", 0.0, {}},
      {"1e-400\n", 0.0, {}},  // too small for a double is its zero, as on the command line
      {"\n", 0.6, {}},
      {"   \n", 0.6, {}},
      {"", 0.6, {}},                            // end of input
      {"7", 7.0, {}},                           // a last line without its line end
      {std::string(38, ' ') + "5\n", 5.0, {}},  // 39 characters, all of them kept
      {"abc\n2\n", 2.0, {R"(not a number: "abc")"}},
      {"2,4\n\n", 0.6, {R"(not a number: "2,4" (use a point for decimals))"}},
      {"3.75 mm\n1e400\nnan\n7\n",
       7.0,
       {R"(not a number: "3.75 mm")", R"(not a finite number: "1e400" (too large))",
        R"(not a finite number: "nan")"}},
      {"abc", 0.6, {R"(not a number: "abc")"}},  // then the end of input: the default
      {cut + "\n\n", 0.6, {"too long: an answer has at most 39 characters"}},
      {std::string(39, ' ') + "5\n8\n", 8.0, {"too long: an answer has at most 39 characters"}},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << '"');
    std::istringstream in(c.typed);
    std::ostringstream out;
    std::ostringstream refusals;
    double value = 99.0;
    vin_number(in, out, refusals, "Crank radius", value, 0.6, "");
    EXPECT_EQ(value, c.stored);
    std::string prompts;
    std::string lines;
    // Each refused answer had its own prompt, and the accepted one adds a last prompt in the
    // comparison below. The refusals go to a stream of their own here, so they must not appear in
    // out.
    for (const std::string& refusal : c.refusals) {
      prompts += "Crank radius [0.6] ? ";
      lines += refusal + "\n";
    }
    EXPECT_EQ(out.str(), prompts + "Crank radius [0.6] ? ");
    EXPECT_EQ(refusals.str(), lines);
  }
}

TEST(VinNumber, ShowsTheSamePromptAsVinAndReadsNoFurtherThanTheAnswer) {
  for (const auto& [label, default_value, unit] :
       {std::tuple{"Connecting rod length", 2.4, ""}, std::tuple{"Angular increment", 5.0, "deg"},
        std::tuple{"Load", 1234.5, "kg"}}) {
    std::istringstream in("x\n1\nnext\n");
    std::ostringstream out;
    double value = 0.0;
    // Passing out for both streams puts the refusal in its place between the two prompts, so the
    // order can be checked.
    vin_number(in, out, out, label, value, default_value, unit);
    // The expected prompt comes from vin itself, so the two functions are held to the same wording
    // for each label, default and unit.
    const std::string prompt = ask(label, 0.0, "lf", default_value, unit, "\n").console;
    EXPECT_EQ(out.str(), prompt + "not a number: \"x\"\n" + prompt);
    EXPECT_EQ(value, 1.0);
    std::string rest;
    EXPECT_TRUE(std::getline(in, rest));
    EXPECT_EQ(rest, "next");
  }
}

#ifndef NDEBUG
// Built only where assert is active: with NDEBUG defined the check disappears and the call would
// not end the process. EXPECT_DEATH runs the call in a child process and searches its error output
// for the name in the failed condition; a float pointer is given where "lf" names a double.
TEST(VinDeathTest, AssertsOnADestinationOfAnotherKind) {
  std::istringstream in("1\n");
  std::ostringstream out;
  float value = 0.0f;
  EXPECT_DEATH(vin(in, out, "v", &value, "lf", 2.4, ""), "refers_to_kind");
}
#endif

}  // namespace
}  // namespace gudgeon
