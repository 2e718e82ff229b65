/*
 * Writes reports into a temporary directory and checks their bytes, the status returned and what
 * reaches the two message streams. The tests set the global program state through the fixture,
 * call write_report, and read TOLM.OUT back whole or split into lines. Other cases make the file
 * impossible to open, put a symlink in its place, or call format_report directly with a sink that
 * refuses blocks.
 */
#include "driver/report_file.h"

#include "kinematics/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

#include "tests/kinematics/step_name.h"

namespace gudgeon {
namespace {

using testing_support::step_name;

using testing_support::fixture;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

class Report : public testing::Test {
 protected:
  // The state is global and outlives a test, so parameters and sweep values left by an earlier one
  // are cleared here.
  void SetUp() override { state = ProgramState{}; }
  void use(double rod, double radius, double step) { state.parameters = {rod, radius, step}; }
  // Splits at CR LF only, so a bare LF stays inside its line and shows up as a wrong count or
  // length. For "a\r\nb\r\n" it yields "a" and "b", and from ends at 6, the size of the text.
  std::vector<std::string> report_lines() {
    const std::string text = read_file("TOLM.OUT");
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
      lines.push_back(text.substr(from, end - from));
    }
    EXPECT_EQ(from, text.size()) << "the last byte must end a CR LF line";
    return lines;
  }
  TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(Report, DefaultsGiveTheReferenceFileByteForByte) {
  use(2.4, 0.6, 5.0);
  ASSERT_EQ(write_report(out_, err_), ReportStatus::written);
  const std::string written = read_file("TOLM.OUT");
  // 37 rows of 27 characters plus CR LF make 1073 of these bytes; the 11 lines before them make
  // the other 297.
  EXPECT_EQ(written.size(), 1370u);
  EXPECT_EQ(written, read_file(fixture("TOLM-default.OUT")));
  // Index 11 is the first row. At angle 0 rod and crank lie in one line, so the position is 2.4 +
  // 0.6 = 3.000.
  EXPECT_EQ(report_lines().at(11), "    0.000    3.000   -0.000");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "");
}

struct RowsCase {
  double step;
  std::size_t rows;
  std::string last_row_angle;
  std::string header_step;
};

class ReportRows : public Report, public testing::WithParamInterface<RowsCase> {};

TEST_P(ReportRows, HaveOneRowPerSweepStep) {
  const RowsCase c = GetParam();
  use(3.0, 1.0, c.step);
  ASSERT_EQ(write_report(out_, err_), ReportStatus::written);
  const std::vector<std::string> lines = report_lines();
  ASSERT_EQ(lines.size(), 11 + c.rows);
  EXPECT_EQ(lines[3], "Angular increment = " + c.header_step + " deg");
  EXPECT_EQ(lines[9], "        A        X        Z");
  EXPECT_EQ(lines.back().substr(0, 9), c.last_row_angle);
  for (std::size_t i = 11; i < lines.size(); ++i) {
    ASSERT_EQ(lines[i].size(), 27u) << "row " << i;
  }
}

// Step 7 ends at 25 * 7 = 175, as 182 is past 180, which gives 26 rows. For 0.3, exact arithmetic
// would give 601 rows, but the expected 600 end at 179.700. A step of 200 leaves just the row at
// 0.
INSTANTIATE_TEST_SUITE_P(Steps, ReportRows,
                         testing::Values(RowsCase{7.0, 26, "  175.000", "7.0000"},
                                         RowsCase{0.1, 1801, "  180.000", "0.1000"},
                                         RowsCase{0.3, 600, "  179.700", "0.3000"},
                                         RowsCase{200.0, 1, "    0.000", "200.0000"}),
                         [](const testing::TestParamInfo<RowsCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so a step such as 0.1 cannot be used as it stands.
                           return step_name(info.param.step);
                         });

TEST_F(Report, ThatCannotBeOpenedPrintsTheFailureLineAndTheBell) {
  // A directory cannot be opened for writing, not even by root, so this failure needs no change of
  // user.
  std::filesystem::create_directory("TOLM.OUT");
  use(2.4, 0.6, 5.0);
  EXPECT_EQ(write_report(out_, err_), ReportStatus::open_failed);
  EXPECT_EQ(out_.str(), "FAILED TO OPEN OUTPUT FILE: TOLM.OUT\n\a");
  EXPECT_TRUE(std::filesystem::is_directory("TOLM.OUT"));
}

TEST_F(Report, ThatIsReadOnlyIsLeftUnchanged) {
  write_file("TOLM.OUT", "keep me\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0444), 0);
  // Root writes read-only files regardless, so the attempt runs as an unprivileged user.
  const bool drop_privileges = geteuid() == 0;
  if (drop_privileges) {
    // The unprivileged user must be able to enter the directory, or the open would fail there and
    // never reach the file's own mode.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }
  use(2.4, 0.6, 5.0);
  // Giving up root cannot be undone in a process, so a child does it and the parent keeps its
  // rights. The child reports by exit code: 0 for the expected failure, 1 for another result, 2
  // when the user could not be changed.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The group goes first: after setuid the process may no longer change it.
    if (drop_privileges && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    std::ostringstream out, err;
    const ReportStatus status = write_report(out, err);
    const bool message_ok = out.str() == "FAILED TO OPEN OUTPUT FILE: TOLM.OUT\n\a";
    _exit(status == ReportStatus::open_failed && message_ok ? 0 : 1);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));
  if (WEXITSTATUS(wait_status) == 2)
    GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(WEXITSTATUS(wait_status), 0);
  EXPECT_EQ(read_file("TOLM.OUT"), "keep me\r\n");
}

TEST_F(Report, ReplacesTheTargetOfASymlinkAndKeepsTheLink) {
  write_file("results", "old\r\n");
  std::filesystem::create_symlink("results", "TOLM.OUT");
  use(2.4, 0.6, 5.0);
  EXPECT_EQ(write_report(out_, err_), ReportStatus::written);
  EXPECT_TRUE(std::filesystem::is_symlink("TOLM.OUT"));
  EXPECT_EQ(report_lines().size(), 11u + 37u);
}

// Refuses every block after the first `accepted`, like a disk that fills up.
class FillingSink final : public ByteSink {
 public:
  explicit FillingSink(int accepted) : accepted_(accepted) {}
  bool write(std::string_view bytes) override {
    // The refused block is counted too, in calls and in written: with accepted 1, the second call
    // returns false and leaves calls at 2.
    ++calls;
    written += bytes.size();
    return calls <= accepted_;
  }
  int calls = 0;
  std::size_t written = 0;

 private:
  int accepted_;
};

TEST_F(Report, FormattingStopsAtTheFirstRefusedBlock) {
  use(2.4, 0.6, 0.01);  // 18,001 rows: several blocks
  FillingSink sink(1);
  EXPECT_FALSE(format_report(sink, state.parameters, state.sweep, err_));
  EXPECT_EQ(sink.calls, 2);
  StringSink whole;
  ASSERT_TRUE(format_report(whole, state.parameters, state.sweep, err_));
  // written includes the refused block, so a longer full report shows that formatting stopped
  // before the end and did not just fail on its last block.
  EXPECT_GT(whole.text.size(), sink.written);
}

TEST_F(Report, ShortRodWritesDomainLinesToTheErrorStreamAndStillEveryRow) {
  // The rod is half the crank radius, so it cannot reach where the sine of the angle exceeds 0.5,
  // between 30 and 150 degrees.
  use(0.5, 1.0, 5.0);
  ASSERT_EQ(write_report(out_, err_), ReportStatus::written);
  EXPECT_EQ(report_lines().size(), 11u + 37u);
  EXPECT_EQ(read_file("TOLM.OUT"), read_file(fixture("reports/short-rod.OUT")));
  EXPECT_EQ(err_.str(), read_file(fixture("reports/short-rod.err")));
  EXPECT_EQ(out_.str(), "");
}

}  // namespace
}  // namespace gudgeon
