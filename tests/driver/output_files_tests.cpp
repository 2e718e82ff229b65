/*
 * Runs the whole program, or its file writers alone, against a test machine and checks the files,
 * both output streams and the exit code. Options go into run_program, and the report, CSV and PNG
 * come out under relative names, so the tests depend on the working directory being a fresh one of
 * their own. Plot and writers share the global state: state.parameters has to be set before
 * draw_plot, and init_display has to come before drawing. PNGs are judged by decoding them and
 * comparing them with the framebuffer.
 */
#include "driver/output_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include <filesystem>
#include <string>

#include "display/display_setup.h"
#include "display/plot.h"
#include "driver/program.h"
#include "mouse/mouse.h"
#include "platform/png/png.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::TestMachine;
using testing_support::write_file;

constexpr int escape_key = 27;

Options batch_options() {
  Options o;
  o.mode = RunMode::batch;
  o.given = {3.0, 1.0, 0.5};
  o.report_name = "run.txt";
  o.csv_name = "run.csv";
  o.png_name = "run.png";
  return o;
}

// The framebuffer of `vga` and the PNG at `path` show the same pixels in the same colours.
testing::AssertionResult png_shows(const std::filesystem::path& path, const Vga& vga) {
  const PngRead read = read_png(path);
  if (read.status != PngStatus::ok)
    return testing::AssertionFailure() << path << " is not a readable PNG";
  const PngImage& image = read.image;
  if (image.kind != PngKind::indexed || image.width != 640 || image.height != 480)
    return testing::AssertionFailure() << path << " is not a 640x480 palette image";
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // Pixels are stored row by row: (5, 2) is at 2 * 640 + 5 = 1285. Colours are compared rather
      // than indexes, so a PNG with its palette in another order would still match.
      const std::uint8_t index = vga.pixels()[static_cast<std::size_t>(y) * 640 + x];
      if (image.colour_at(x, y) != widen_colour(vga.palette()[index]))
        return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    }
  }
  return testing::AssertionSuccess();
}

// Members are built in order and destroyed in reverse, so the directory exists before the machine
// and outlives it.
class OutputFiles : public testing::Test {
 protected:
  TempDir dir_;
  TestMachine m_;
};

TEST_F(OutputFiles, BatchWritesTheThreeFilesAndNamesTheReportInTheClosingLine) {
  ASSERT_EQ(run_program(batch_options()), 0);
  EXPECT_EQ(m_.out.str(), "\nYour data is on: run.txt\n");
  EXPECT_EQ(m_.err.str(), "");
  EXPECT_FALSE(std::filesystem::exists("TOLM.OUT"));

  const std::string report = read_file("run.txt");
  EXPECT_TRUE(report.starts_with("Gudgeon Pin Position\r\nConnecting rod length = 3.0000\r\n"));
  const std::string csv = read_file("run.csv");
  // At angle 0 the rod and the crank lie in line, so x is 3 + 1 = 4 and z is 0. The CSV header
  // ends in a bare line feed, unlike the report's CR LF.
  EXPECT_TRUE(csv.starts_with("angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg\n0,4,0,"));
  EXPECT_TRUE(csv.ends_with('\n'));

  // The PNG is the first screen: the plot with its menu, as the graphics phase would open.
  init_display();
  // Nothing is passed in: the plot is drawn from the parameters the run left in state. The menu
  // has to follow the plot, because the file shows both.
  draw_plot();
  show_menu();
  EXPECT_TRUE(png_shows("run.png", m_.vga));
}

TEST_F(OutputFiles, BatchWithoutAPngNeverEntersGraphicsMode) {
  Options o = batch_options();
  o.png_name.clear();
  ASSERT_EQ(run_program(o), 0);
  // The width stays 0 until init_display runs, so it reveals a display set up even if text mode
  // was restored afterwards.
  EXPECT_EQ(state.display.screen_width, 0) << "the display was set up";
  EXPECT_FALSE(std::filesystem::exists("run.png"));
}

TEST_F(OutputFiles, AnInteractiveRunSavesTheLastScreenShown) {
  Options o;
  o.png_name = "last.png";
  // Three empty lines accept the defaults of the three questions, and Esc ends the graphics phase.
  // Both are queued first because run_program reads them before it returns.
  m_.in.str("\n\n\n");
  m_.keyboard.push(escape_key);
  ASSERT_EQ(run_program(o), 0);
  EXPECT_TRUE(std::filesystem::exists("TOLM.OUT"));
  // Text mode has cleared the framebuffer since; draw what was on screen at Esc again.
  init_display();
  draw_plot();
  show_menu();
  EXPECT_TRUE(png_shows("last.png", m_.vga));
}

TEST_F(OutputFiles, AFileThatCannotBeWrittenFailsTheRunButCostsNoOtherFile) {
  struct Case {
    const char* name;
    std::string csv;
    std::string png;
    std::string message;
  };
  const Case cases[] = {
      {"csv in a missing folder", "missing/run.csv", "run.png",
       "gudgeon: missing/run.csv: cannot create: No such file or directory\n"},
      {"png in a missing folder", "run.csv", "missing/run.png",
       "gudgeon: missing/run.png: cannot create: No such file or directory\n"},
      {"csv onto a folder", "folder", "run.png",
       "gudgeon: folder: cannot create: Is a directory\n"},
  };
  std::filesystem::create_directory("folder");
  for (const Case& c : cases) {
    // Files of the previous case have to go, or the existence checks below could pass on old
    // output.
    std::filesystem::remove("run.txt");
    std::filesystem::remove("run.csv");
    std::filesystem::remove("run.png");
    m_.out.str("");
    m_.err.str("");
    Options o = batch_options();
    o.csv_name = c.csv;
    o.png_name = c.png;
    EXPECT_EQ(run_program(o), 1) << c.name;
    EXPECT_EQ(m_.err.str(), c.message) << c.name;
    // The report and the other file are written all the same, and the report is named.
    EXPECT_EQ(m_.out.str(), "\nYour data is on: run.txt\n") << c.name;
    EXPECT_TRUE(std::filesystem::exists("run.txt")) << c.name;
    // Picks the output that was not made to fail: the CSV when its name is the ordinary one,
    // otherwise the PNG.
    EXPECT_TRUE(std::filesystem::exists(c.csv == "run.csv" ? "run.csv" : "run.png")) << c.name;
  }
}

TEST_F(OutputFiles, AReportThatCannotBeOpenedStillLeavesTheOtherFiles) {
  // A directory of that name makes opening the report for writing fail, whatever permissions the
  // test runs with.
  std::filesystem::create_directory("run.txt");
  EXPECT_EQ(run_program(batch_options()), 1);
  EXPECT_EQ(m_.out.str(), "");
  EXPECT_TRUE(m_.err.str().starts_with("FAILED TO OPEN OUTPUT FILE: run.txt\n")) << m_.err.str();
  EXPECT_TRUE(std::filesystem::is_regular_file("run.csv"));
  EXPECT_TRUE(std::filesystem::is_regular_file("run.png"));
}

// Standard output carries the dialogue and the closing line for a person at a console;
// a script (--batch) finds the closing line alone there, a quiet run nothing. Failures go
// to standard error in both, without a bell.
TEST_F(OutputFiles, QuietAndBatchRunsKeepStandardOutputForWhatTheyPromise) {
  // The prompts run together because the typed line ends are in the input stream and are not
  // echoed to the output.
  const std::string dialogue =
      "Units of measurement don't matter but must be consistent\n"
      "Connecting rod length [2.4] ? Radius measured from crank center to connecting rod "
      "driver center\nCrank radius [0.6] ? Angular increment [5 deg] ? ";
  const std::string failed = "FAILED TO OPEN OUTPUT FILE: folder\n";
  const std::string reason = "gudgeon: folder: Is a directory\n";
  struct Case {
    const char* name;
    RunMode mode;
    Verbosity verbosity;
    const char* report;
    std::string typed;
    std::string out;
    std::string err;
  };
  // A failed report gives two lines. An interactive run at normal verbosity puts the first on
  // standard output with a bell and only the reason on standard error; quiet and batch runs send
  // both to standard error. The refused answer "2,4" needs a fourth line of input because its
  // question is asked again, and the refusal is reported even when quiet.
  const Case cases[] = {
      {"interactive", RunMode::interactive, Verbosity::normal, "run.txt", "\n\n\n",
       dialogue + "\nYour data is on: run.txt\n", ""},
      {"interactive, not written", RunMode::interactive, Verbosity::normal, "folder", "\n\n\n",
       dialogue + failed + "\a", reason},
      {"quiet", RunMode::interactive, Verbosity::quiet, "run.txt", "\n\n\n", "", ""},
      {"quiet, an answer refused", RunMode::interactive, Verbosity::quiet, "run.txt", "2,4\n\n\n\n",
       "", "not a number: \"2,4\" (use a point for decimals)\n"},
      {"quiet, not written", RunMode::interactive, Verbosity::quiet, "folder", "", "",
       failed + reason},
      {"batch", RunMode::batch, Verbosity::normal, "run.txt", "", "\nYour data is on: run.txt\n",
       ""},
      {"batch, not written", RunMode::batch, Verbosity::normal, "folder", "", "", failed + reason},
      {"batch, quiet", RunMode::batch, Verbosity::quiet, "run.txt", "", "", ""},
      {"batch, quiet, not written", RunMode::batch, Verbosity::quiet, "folder", "", "",
       failed + reason},
  };
  std::filesystem::create_directory("folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("run.txt");
    m_.out.str("");
    m_.err.str("");
    // Reading to the end in an earlier case leaves the stream's end-of-file flag set, and str()
    // does not reset it; without clear() the new answers could not be read.
    m_.in.clear();
    m_.in.str(c.typed);
    m_.keyboard.push(escape_key);
    Options o;
    o.mode = c.mode;
    o.verbosity = c.verbosity;
    o.report_name = c.report;
    // The std::string makes this a comparison of text; two const char* would compare addresses.
    EXPECT_EQ(run_program(o), c.report == std::string("folder") ? 1 : 0);
    EXPECT_EQ(m_.out.str(), c.out);
    EXPECT_EQ(m_.err.str(), c.err);
    EXPECT_EQ(std::filesystem::exists("run.txt"), c.report == std::string("run.txt"));
  }
}

TEST_F(OutputFiles, AWriteThatFailsHalfWayLeavesTheOldFilesAsTheyWere) {
  write_file("old.csv", "kept\n");
  write_file("old.png", "kept\n");
  state.parameters = {2.4, 0.6, 0.01};  // a CSV of about a megabyte
  init_display();
  draw_plot();
  // Taken before the fork, so the child inherits a finished copy and only has to write it.
  const ScreenCopy screen = copy_screen();
  // In a child, so that the file-size limit (with SIGXFSZ ignored, the write fails with
  // EFBIG) binds nothing else.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // By default SIGXFSZ kills the process, and the writers would never get to report the error.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(3);
    // The child collects the messages and judges them itself, since a failed expectation recorded
    // in its copy of the test framework would not reach the parent. Only the exit code crosses
    // over: 0 for both writes refused with the right text, 1 for anything else, 3 for a limit that
    // could not be set.
    std::ostringstream err;
    const bool csv = write_csv_file("old.csv", 3000.0, err);
    const bool png = write_png_file("old.png", screen, err);
    const bool said = err.str() ==
                      "gudgeon: old.csv: cannot write: File too large\n"
                      "gudgeon: old.png: cannot write: File too large\n";
    // _exit skips destructors and stream flushing. A normal return would run the rest of the test
    // a second time in the child and clean up the directory the parent still needs.
    _exit(!csv && !png && said ? 0 : 1);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  // A child killed by a signal has no exit code, so this has to hold before WEXITSTATUS means
  // anything.
  ASSERT_TRUE(WIFEXITED(wait_status));
  ASSERT_NE(WEXITSTATUS(wait_status), 3) << "setrlimit failed";
  EXPECT_EQ(WEXITSTATUS(wait_status), 0) << "a failure passed for success, or its message";
  EXPECT_EQ(read_file("old.csv"), "kept\n");
  EXPECT_EQ(read_file("old.png"), "kept\n");
  // Just old.csv and old.png may remain; a partial file under another name would raise the count.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("."))
    ++entries;
  EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

TEST_F(OutputFiles, ThePngOfAScreenCopyDecodesToThatScreen) {
  state.parameters = {2.4, 0.6, 5.0};
  init_display();
  draw_plot();
  const ScreenCopy copy = copy_screen();
  std::ostringstream err;
  ASSERT_TRUE(write_png_file("screen.png", copy, err)) << err.str();
  EXPECT_TRUE(png_shows("screen.png", m_.vga));
  // A copy is a copy: drawing afterwards does not reach it.
  show_menu();
  // Writes the same copy over the first file after the live screen has gained the menu. Success is
  // asserted because png_shows is also false for an unreadable file, which would let the next
  // check pass for the wrong reason.
  ASSERT_TRUE(write_png_file("screen.png", copy, err));
  EXPECT_FALSE(png_shows("screen.png", m_.vga));
}

}  // namespace
}  // namespace gudgeon
