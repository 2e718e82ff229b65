/*
 * Checks which prompts ask_parameters prints and where the answers go when some parameters are
 * already given, and that take_parameters fills the rest with defaults. Both leave their result in
 * the global program state, which is reset before each test and, in the table test, before each
 * row.
 */
#include "driver/start_sequence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/program_state.h"

namespace gudgeon {
namespace {

constexpr const char* advice = "Units of measurement don't matter but must be consistent\n";
constexpr const char* rod_prompt = "Connecting rod length [2.4] ? ";
// Belongs to the radius prompt: it is expected only where the radius is asked for.
constexpr const char* note = "Radius measured from crank center to connecting rod driver center\n";
constexpr const char* radius_prompt = "Crank radius [0.6] ? ";
constexpr const char* step_prompt = "Angular increment [5 deg] ? ";

class StartSequence : public testing::Test {
 protected:
  void SetUp() override { state = ProgramState{}; }
};

TEST_F(StartSequence, GivenValuesSkipTheirPromptsAndTheRestAreAsked) {
  struct Case {
    const char* name;
    GivenParameters given;
    std::string dialogue;
  };
  const std::string all = std::string(advice) + rod_prompt + note + radius_prompt + step_prompt;
  const Case cases[] = {
      {"nothing given", {}, all},
      {"rod given", {7.0, {}, {}}, std::string(advice) + note + radius_prompt + step_prompt},
      {"radius given", {{}, 7.0, {}}, std::string(advice) + rod_prompt + step_prompt},
      {"step given", {{}, {}, 7.0}, std::string(advice) + rod_prompt + note + radius_prompt},
      {"rod and step given", {7.0, {}, 7.0}, std::string(advice) + note + radius_prompt},
      {"radius and step given", {{}, 7.0, 7.0}, std::string(advice) + rod_prompt},
      {"everything given", {7.0, 7.0, 7.0}, ""},
  };
  for (const Case& c : cases) {
    state = ProgramState{};
    // Three empty answers, enough for the row that asks everything; rows with fewer prompts leave
    // some unread.
    std::istringstream in("\n\n\n");
    std::ostringstream out;
    // Both output streams are the same string, so the dialogue is compared in the order it
    // appears, whichever stream a part goes to.
    ask_parameters(in, out, out, c.given);
    EXPECT_EQ(out.str(), c.dialogue) << c.name;
    // A given value is kept, a prompted one takes the default of its empty answer.
    EXPECT_EQ(state.parameters.rod_length, c.given.rod_length.value_or(2.4)) << c.name;
    EXPECT_EQ(state.parameters.crank_radius, c.given.crank_radius.value_or(0.6)) << c.name;
    EXPECT_EQ(state.parameters.angle_step, c.given.angle_step.value_or(5.0)) << c.name;
  }
}

TEST_F(StartSequence, TheAnswersGoToThePromptsThatAreShown) {
  std::istringstream in("0.25\n2\n");
  std::ostringstream out;
  // The radius is given, so the second line, 2, must go to the step and not to the radius.
  ask_parameters(in, out, out, {{}, 0.5, {}});
  EXPECT_EQ(state.parameters.rod_length, 0.25);
  EXPECT_EQ(state.parameters.crank_radius, 0.5);
  EXPECT_EQ(state.parameters.angle_step, 2.0);
}

TEST_F(StartSequence, BatchTakesTheGivenValuesAndTheDefaultsWithoutReading) {
  // Takes no streams, so the missing rod and step can only come from the defaults, 2.4 and 5.
  take_parameters({{}, 1.5, {}});
  EXPECT_EQ(state.parameters.rod_length, 2.4);
  EXPECT_EQ(state.parameters.crank_radius, 1.5);
  EXPECT_EQ(state.parameters.angle_step, 5.0);
}

}  // namespace
}  // namespace gudgeon
