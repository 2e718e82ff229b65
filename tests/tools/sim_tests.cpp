// The whole program driven through the simulator: every way a click or key is handled,
// seen in the screens, the program state and the output a run leaves.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/sim/simulator.h"

namespace gudgeon::sim {
namespace {

// Each test gets its own directory, but runs within one test share it: a TOLM.OUT left by an
// earlier run still satisfies report_written. The streams, in contrast, are emptied before each
// run.
class Sim : public testing::Test {
 protected:
  RunResult run(const std::string& text) {
    const auto parsed = parse_script(text);
    const auto* error = std::get_if<ParseError>(&parsed);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    out_.str("");
    err_.str("");
    // When parsing failed, the expectation above has recorded the message and std::get then
    // throws, so no run is made with half a script.
    return run_script(std::get<Script>(parsed), dir_.path(), out_, err_);
  }
  bool report_written() const { return std::filesystem::exists(dir_.path() / "TOLM.OUT"); }
  std::string out() const { return out_.str(); }
  long bells() const {
    const std::string text = out_.str();
    return std::count(text.begin(), text.end(), '\a');
  }
  // The reference points into r, so the result must be kept in a variable while the snapshot is
  // used. A missing name throws, which fails the test at once; tests that expect no snapshot count
  // the names instead.
  static const Snapshot& shot(const RunResult& r, const std::string& name) {
    const auto found = r.snapshots.find(name);
    if (found == r.snapshots.end())
      throw std::runtime_error("no snapshot " + name);
    return found->second;
  }
  static std::string read_out(const Snapshot& s) { return s.state.coord_text.data(); }
  // The read-out a click at this world point shows.
  static std::string formatted(double x, double y) {
    char text[80];
    // The sign is printed and each number is padded to six characters, so -0.15 gets a leading
    // space: "-20.00, -0.15".
    std::snprintf(text, sizeof text, "%+6.2f,%+6.2f", x, y);
    return text;
  }
  // The closing line must be the very end of the output, so this also fails if anything is printed
  // after it.
  void expect_clean_exit(const RunResult& r) {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(report_written());
    EXPECT_TRUE(out().ends_with("\nYour data is on: TOLM.OUT\n")) << out();
  }
  testing_support::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// --- the dispatch table ----------------------------------------------------------------------

TEST_F(Sim, ALeftClickOutsideTheMenuShowsItsCoordinatesAndKeepsTheMenu) {
  const RunResult r = run("click left 400 300\npng after.png\n");
  const Snapshot& after = shot(r, "after.png");
  EXPECT_EQ(after.state.click.click_buttons, 1);
  // Columns 0 to 639 span -20 to 190, and rows 0 to 479 run down from 3.6 to -0.15. Column 400
  // gives about 111.455 and row 300 about 1.251, shown as "+111.46, +1.25".
  EXPECT_NEAR(after.state.click.click_x, -20.0 + 400 * 210.0 / 639, 1e-12);
  EXPECT_NEAR(after.state.click.click_y, 3.6 - 300 * 3.75 / 479, 1e-12);
  EXPECT_EQ(read_out(after), formatted(after.state.click.click_x, after.state.click.click_y));
  EXPECT_EQ(after.state.menu.menu_shown, 1);
  expect_clean_exit(r);
}

// The menu is up when the run starts, so the first click hides it and the second brings it back.
// Neither leaves a read-out.
TEST_F(Sim, ARightClickTogglesTheMenu) {
  const RunResult r = run(
      "png start.png\nclick right 400 300\npng hidden.png\nclick right 400 300\npng shown.png\n");
  EXPECT_EQ(shot(r, "start.png").state.menu.menu_shown, 1);
  EXPECT_EQ(shot(r, "hidden.png").state.menu.menu_shown, 0);
  EXPECT_EQ(shot(r, "shown.png").state.menu.menu_shown, 1);
  EXPECT_EQ(read_out(shot(r, "shown.png")), "");
  expect_clean_exit(r);
}

// A snapshot step placed after the ending input is the probe for the end of the run: it is taken
// only if the program is still asking for input, so its absence shows that the run was over.
TEST_F(Sim, BothButtonsTogetherEndTheRun) {
  const RunResult r =
      run("move 400 300 + press left\npress right\nrelease left\nrelease right\n"
          "png never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  expect_clean_exit(r);
}

TEST_F(Sim, TheMiddleButtonRingsTheBellAndChangesNothing) {
  const RunResult r = run("png before.png\nclick middle 400 300\npng after.png\n");
  EXPECT_EQ(bells(), 1);
  EXPECT_EQ(shot(r, "before.png").pixels, shot(r, "after.png").pixels);
  EXPECT_EQ(shot(r, "after.png").state.menu.menu_shown, 1);
  expect_clean_exit(r);
}

// The three groups are middle with left, middle with right, and all three buttons. Each rings
// once, and the last does not end the run although left and right are both down.
TEST_F(Sim, EveryMiddleCombinationRingsTheBell) {
  const RunResult r =
      run("press middle + press left\nrelease middle + release left\n"
          "press right + press middle\nrelease right + release middle\n"
          "press left + press right + press middle\n"
          "release left + release right + release middle\npng after.png\n");
  EXPECT_EQ(bells(), 3);
  EXPECT_EQ(shot(r, "after.png").state.menu.menu_shown, 1);
}

TEST_F(Sim, EscEndsTheRun) {
  const RunResult r = run("key esc\npng never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  expect_clean_exit(r);
}

TEST_F(Sim, TheMenusFirstRowEndsTheRun) {
  const RunResult r = run("click left 10 5\npng never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  expect_clean_exit(r);
}

TEST_F(Sim, TheMenusSecondRowHidesItWithoutAReadOutAndARightClickBringsItBack) {
  const RunResult r = run("click left 10 20\npng hidden.png\nclick right 400 300\npng shown.png\n");
  EXPECT_EQ(shot(r, "hidden.png").state.menu.menu_shown, 0);
  EXPECT_EQ(read_out(shot(r, "hidden.png")), "");
  EXPECT_EQ(shot(r, "shown.png").state.menu.menu_shown, 1);
}

// The point lies in the row that ends the run while the menu is up; with the menu hidden it is an
// ordinary point.
TEST_F(Sim, ALeftClickInTheMenuAreaWithTheMenuHiddenShowsTheReadOut) {
  const RunResult r = run("click right 400 300\nclick left 10 5\npng after.png\n");
  EXPECT_EQ(shot(r, "after.png").state.menu.menu_shown, 0);
  EXPECT_NE(read_out(shot(r, "after.png")), "");
}

// --- the bounds of the menu box ----------------------------------------------------------------

TEST_F(Sim, TheMenuBoxEndsAtColumn159AndRow31) {
  struct Case {
    int x, y;
    bool exits;
    int menu_shown;  // afterwards
    bool read_out;
  };
  const Case cases[] = {
      {0, 0, true, 1, false},    {159, 0, true, 1, false},   {159, 15, true, 1, false},
      {0, 16, false, 0, false},  {159, 31, false, 0, false}, {160, 31, false, 1, true},
      {159, 32, false, 1, true}, {160, 0, false, 1, true},   {0, 32, false, 1, true},
  };
  for (const Case& c : cases) {
    const RunResult r =
        run("click left " + std::to_string(c.x) + " " + std::to_string(c.y) + "\npng after.png\n");
    const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_EQ(r.snapshots.count("after.png") == 0, c.exits) << where;
    // A run that ended took no snapshot, and looking it up would throw. The last two fields of
    // such a case are therefore not compared.
    if (c.exits)
      continue;
    EXPECT_EQ(shot(r, "after.png").state.menu.menu_shown, c.menu_shown) << where;
    EXPECT_EQ(read_out(shot(r, "after.png")).empty(), !c.read_out) << where;
  }
}

// --- the read-out ------------------------------------------------------------------------------

TEST_F(Sim, ReadOutsAtTheCornersOfTheScreen) {
  const RunResult r =
      run("click left 0 479\npng bottom-left.png\nclick left 639 0\n"
          "png top-right.png\nclick left 640 480\npng beyond.png\n");
  EXPECT_EQ(read_out(shot(r, "bottom-left.png")), "-20.00, -0.15");
  EXPECT_EQ(read_out(shot(r, "top-right.png")), "+190.00, +3.60");
  // The pointer reaches one pixel beyond the last column and row.
  const Snapshot& beyond = shot(r, "beyond.png");
  EXPECT_EQ(beyond.pointer_x, 640);
  EXPECT_EQ(beyond.pointer_y, 480);
  // Row 480 gives 480 / 16 + 1 = 31, one more than the 30 text rows of the screen.
  EXPECT_EQ(beyond.state.click.click_row, 31);
  EXPECT_GT(beyond.state.click.click_x, 190.0);
  EXPECT_LT(beyond.state.click.click_y, -0.15);
}

TEST_F(Sim, ANarrowReadOutAfterAWideOneLeavesNothingOfIt) {
  // A rod of 1e30 gives every length on the screen the engineering form: "+111.46,+207.93
  // E27" reaches column 78, "+12.86,+1.10 E30" only column 75.
  const RunResult r =
      run("answer 1e30\nanswer\nanswer\nclick left 400 396\npng wide.png\n"
          "click left 100 40\npng narrow.png\n");
  const std::string wide = read_out(shot(r, "wide.png"));
  const std::string narrow = read_out(shot(r, "narrow.png"));
  ASSERT_EQ(wide, "+111.46,+207.93 E27");
  ASSERT_EQ(narrow, "+12.86,+1.10 E30");
  // Every pixel of row 2 from the cell after the narrow read-out to the right edge.
  const auto beyond = [&](const Snapshot& s) {
    std::vector<std::uint8_t> pixels;
    for (int y = 16; y < 32; ++y) {
      // The read-out starts at cell 59, counted from 0. The narrow text has 16 characters, so the
      // area begins at pixel (59 + 16) * 8 = 600; the wide one has 19 and reaches pixel 623.
      for (auto x = static_cast<int>(59 + narrow.size()) * 8; x < 640; ++x)
        pixels.push_back(s.pixels[static_cast<std::size_t>(y * 640 + x)]);
    }
    return pixels;
  };
  const std::vector<std::uint8_t> after_wide = beyond(shot(r, "wide.png"));
  // This shows that the wide text did reach the area; without it, the check for an empty area
  // below could pass with nothing ever drawn there.
  EXPECT_NE(std::count(after_wide.begin(), after_wide.end(), 15), 0);
  const std::vector<std::uint8_t> after_narrow = beyond(shot(r, "narrow.png"));
  EXPECT_EQ(std::count(after_narrow.begin(), after_narrow.end(), 0),
            static_cast<std::ptrdiff_t>(after_narrow.size()));
}

// --- the menu's save-under and the pointer ------------------------------------------------------

TEST_F(Sim, ShowingAndHidingTheMenuRestoresEveryPixel) {
  const RunResult r =
      run("png start.png\nclick right 400 300\npng hidden.png\n"
          "click right 400 300\npng shown.png\nclick right 400 300\npng again.png\n");
  EXPECT_EQ(shot(r, "hidden.png").pixels, shot(r, "again.png").pixels);
  EXPECT_EQ(shot(r, "start.png").pixels, shot(r, "shown.png").pixels);
  // The menu must make a visible difference, or the two equalities above would hold even if it
  // were never drawn.
  EXPECT_NE(shot(r, "start.png").pixels, shot(r, "hidden.png").pixels);
}

// Showing the menu records the pointer and hiding it restores that point. The first right click,
// at 500,400, hides the menu and returns to 320,240. The second shows it at 100,300, and the
// third, made at 600,50, goes back there.
TEST_F(Sim, HidingTheMenuPutsThePointerBackWhereItWasWhenTheMenuAppeared) {
  const RunResult r =
      run("png start.png\nmove 500 400\nclick right\npng first.png\n"
          "move 100 300\nclick right\nmove 600 50\nclick right\npng second.png\n");
  // The menu of the start recorded the pointer where the set-up left it.
  EXPECT_EQ(shot(r, "start.png").state.menu.menu_mouse_x, 320);
  EXPECT_EQ(shot(r, "start.png").state.menu.menu_mouse_y, 240);
  EXPECT_TRUE(shot(r, "start.png").cursor_visible);
  EXPECT_EQ(shot(r, "first.png").pointer_x, 320);
  EXPECT_EQ(shot(r, "first.png").pointer_y, 240);
  EXPECT_EQ(shot(r, "second.png").pointer_x, 100);
  EXPECT_EQ(shot(r, "second.png").pointer_y, 300);
  EXPECT_TRUE(shot(r, "second.png").cursor_visible);
}

// --- button combinations -------------------------------------------------------------------------

TEST_F(Sim, LeftAndRightHeldTogetherExitWhateverTheOrder) {
  const char* scripts[] = {
      "press left\npress right\nrelease left\nrelease right\n",
      "press left\npress right\nrelease right\nrelease left\n",
      "press right\npress left\nrelease left\nrelease right\n",
      "press left + press right\nrelease left + release right\n",
      "press left + press right\nrelease right\nrelease left\n",  // 3, then 1: the larger kept
  };
  for (const char* script : scripts) {
    const RunResult r = run(std::string("move 400 300\n") + script + "png never.png\n");
    EXPECT_EQ(r.snapshots.count("never.png"), 0u) << script;
    // No snapshot exists after the end, so the value is read from the global program state that
    // the run left behind.
    EXPECT_EQ(state.click.click_buttons, 3) << script;
  }
}

// Press and release arrive in one batch, so at the next read no button is down; the click has to
// be found from the changes, not from the current buttons.
TEST_F(Sim, AQuickClickBetweenTwoReadsIsNotLost) {
  const RunResult r = run("move 400 300 + press left + release left\npng after.png\n");
  EXPECT_EQ(shot(r, "after.png").state.click.click_buttons, 1);
  EXPECT_NE(read_out(shot(r, "after.png")), "");
}

// Merging the two clicks into one would leave the menu hidden. Shown again, with button value 2,
// means that both were handled in turn.
TEST_F(Sim, TwoQuickRightClicksInOneBatchHideAndShowTheMenu) {
  const RunResult r =
      run("press right + release right + press right + release right\n"
          "png after.png\n");
  EXPECT_EQ(shot(r, "after.png").state.menu.menu_shown, 1);
  EXPECT_EQ(shot(r, "after.png").state.click.click_buttons, 2);
}

// The left click leaves the read-out and the right one hides the menu. Taken as one click, the
// buttons would add up to 3 and end the run before the snapshot.
TEST_F(Sim, ALeftLetGoAndARightPressedBetweenTwoReadsAreTwoClicks) {
  // Every button change is seen, so the release ends the first click.
  const RunResult r =
      run("move 400 300 + press left\nrelease left + press right\nrelease right\n"
          "png after.png\n");
  const Snapshot& after = shot(r, "after.png");
  EXPECT_NE(read_out(after), "");
  EXPECT_EQ(after.state.menu.menu_shown, 0);
}

// The press point would give about 12.86 and the release point gives about 111.46, so the two
// cannot be confused.
TEST_F(Sim, ThePointReportedIsWhereTheButtonsWereLetGo) {
  const RunResult r = run("move 100 300 + press left\nmove 400 300\nrelease left\npng after.png\n");
  EXPECT_NEAR(shot(r, "after.png").state.click.click_x, -20.0 + 400 * 210.0 / 639, 1e-12);
}

// A text row is 16 pixels high and rows count from 1: 15 / 16 + 1 is 1, 16 / 16 + 1 is 2, and 479
// / 16 + 1 is 30.
TEST_F(Sim, TextRowsOfTheReleasePoint) {
  struct Case {
    int y;
    int row;
  };
  for (const Case c :
       {Case{0, 1}, Case{15, 1}, Case{16, 2}, Case{31, 2}, Case{32, 3}, Case{479, 30}}) {
    const RunResult r =
        run("click right 400 400\nclick left 300 " + std::to_string(c.y) + "\npng after.png\n");
    EXPECT_EQ(shot(r, "after.png").state.click.click_row, c.row) << c.y;
  }
}

// --- Esc and other keys
// ---------------------------------------------------------------------------

TEST_F(Sim, EscEndsTheRunWithTheMenuHidden) {
  const RunResult r = run("click right 400 300\nkey esc\npng never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  expect_clean_exit(r);
}

TEST_F(Sim, EscAndAPressInTheSameCycleTheEscWins) {
  const RunResult r = run("move 400 300 + press left + key esc\nrelease left\npng never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  // Esc is reported with the same value as left and right together, so the 3 here comes from the
  // key; the left button alone would give 1.
  EXPECT_EQ(state.click.click_buttons, 3);
  EXPECT_EQ(state.click.click_x, 0.0);  // no mouse click was completed
  expect_clean_exit(r);
}

// The wait for the release does not read keys, so Esc stays queued. The click finishes first, and
// the next wait takes the key and overwrites the button value with 3, leaving row 300 / 16 + 1 =
// 19 as the click set it.
TEST_F(Sim, EscDuringTheReleaseWaitEndsTheNextWait) {
  const RunResult r = run("move 400 300 + press left\nkey esc\nrelease left\npng never.png\n");
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  // The click completed with its button and its read-out before Esc was read.
  EXPECT_EQ(std::string(state.coord_text.data()),
            formatted(state.click.click_x, state.click.click_y));
  EXPECT_EQ(state.click.click_buttons, 3);
  EXPECT_EQ(state.click.click_row, 300 / 16 + 1);
  expect_clean_exit(r);
}

// Esc changes only the button value; the row and the coordinates still describe the click before
// it.
TEST_F(Sim, EscKeepsTheRowAndCoordinatesOfTheLastClick) {
  run("click left 400 300\nkey esc\n");
  EXPECT_EQ(state.click.click_buttons, 3);
  EXPECT_EQ(state.click.click_row, 300 / 16 + 1);
  EXPECT_NEAR(state.click.click_x, -20.0 + 400 * 210.0 / 639, 1e-12);
}

TEST_F(Sim, OtherKeysAreDroppedOneACycle) {
  // Each cycle of the click wait takes one key; each idle cycle lets one batch arrive.
  const RunResult r = run("key a + key b + key 200 + key esc\nwait\nwait\nwait\npng never.png\n");
  // The four keys come in the first batch. Dropping the three before Esc lets the three wait
  // batches arrive, which makes four, and the snapshot step is never reached.
  EXPECT_EQ(r.batches_delivered, 4);
  EXPECT_EQ(r.snapshots.count("never.png"), 0u);
  expect_clean_exit(r);
}

TEST_F(Sim, AnEndedScriptLetsGoOfTheButtonsAndEnds) {
  const RunResult r = run("move 400 300 + press left\n");
  // The held click completes on the release, then the end of input counts as Esc.
  EXPECT_EQ(state.click.click_buttons, 3);
  EXPECT_NE(std::string(state.coord_text.data()), "");
  expect_clean_exit(r);
}

// --- the run as a whole
// ---------------------------------------------------------------------------

TEST_F(Sim, TheDialogueAndTheClosingLineAreAllTheOutput) {
  // Answers are not echoed, so the prompts for the radius and the angle follow each other on one
  // line, and the closing text has to begin with a line feed.
  run("answer 3\nanswer 1\nanswer 7\nkey esc\n");
  EXPECT_EQ(out(),
            "Units of measurement don't matter but must be consistent\n"
            "Connecting rod length [2.4] ? "
            "Radius measured from crank center to connecting rod driver center\n"
            "Crank radius [0.6] ? Angular increment [5 deg] ? \n"
            "Your data is on: TOLM.OUT\n");
  EXPECT_EQ(state.parameters.rod_length, 3.0);
  EXPECT_EQ(state.parameters.angle_step, 7.0);
}

TEST_F(Sim, AReportThatCannotBeWrittenEndsWithCodeOne) {
  // A file-size limit below the report's size makes its write fail; the run is made in a
  // child so that the limit stays there.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const rlimit limit{512, 512};
    // Going over the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write return an error that the program can report.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(3);
    const RunResult r = run("key esc\n");
    // _exit skips the destructors, so the child does not delete the directory it shares with the
    // parent or go on with the remaining tests. Its code is 0 when the run behaved as expected, 1
    // when it did not and 3 when the limit could not be set.
    _exit(r.exit_code == 1 && out().ends_with("FAILED TO WRITE OUTPUT FILE: TOLM.OUT\n\a") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child worked in the same directory, so this also shows that no partly written report stays
  // behind.
  EXPECT_FALSE(report_written());
}

TEST(SimScript, ReportsTheLineOfAStepItCannotRead) {
  const auto parsed = parse_script("answer 1\nclick left 1 2\n\nwiggle 3\n");
  const auto* error = std::get_if<ParseError>(&parsed);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->line, 4);
  const auto late_answer = parse_script("key esc\nanswer 2\n");
  ASSERT_TRUE(std::holds_alternative<ParseError>(late_answer));
}

// The release gets a batch of its own, so the program can see the button down in between. A step
// joined with a plus sign goes into the batch of the press, not that of the release. Only one
// space after "answer" is dropped; a second belongs to the answer.
TEST(SimScript, AClickIsAPressAndThenARelease) {
  const auto parsed = parse_script("answer  3.75 mm\nclick left 5 6 + key esc\n");
  const Script& script = std::get<Script>(parsed);
  ASSERT_EQ(script.answers.size(), 1u);
  EXPECT_EQ(script.answers[0], " 3.75 mm");
  ASSERT_EQ(script.batches.size(), 2u);
  EXPECT_EQ(script.batches[0].size(), 3u);  // move, press, key
  EXPECT_EQ(script.batches[1].size(), 1u);  // release
}

}  // namespace
}  // namespace gudgeon::sim
