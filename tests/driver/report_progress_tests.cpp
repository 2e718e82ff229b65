/*
 * Drives a ProgressLine with a clock that the tests move by hand and compares every character it
 * sends to the terminal, carriage returns included. The tests cover the silent first second,
 * redrawing, erasing, and other text written through an ErasingBuffer on the same terminal.
 */
#include "driver/report_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace gudgeon {
namespace {

using std::chrono::milliseconds;

class Progress : public testing::Test {
 protected:
  ProgressLine::Clock::time_point now_{};
  std::ostringstream terminal_;
  // Declared after now_ and terminal_, which it refers to. With an estimate of 1000 rows, 250 rows
  // are 25%.
  ProgressLine line_{terminal_, "gudgeon: writing TOLM.OUT", 1000, [this] { return now_; }};
};

TEST_F(Progress, NothingIsShownDuringTheFirstSecond) {
  line_.rows_written(10);
  now_ += milliseconds(999);
  line_.rows_written(900);
  line_.erase();
  EXPECT_EQ(terminal_.str(), "");
}

TEST_F(Progress, AfterASecondThePercentageIsRedrawnOnlyWhenItChanges) {
  now_ += milliseconds(1000);
  line_.rows_written(250);
  // 259 rows are 25.9%, still shown as 25%, so nothing is drawn.
  line_.rows_written(259);
  line_.rows_written(1000);
  EXPECT_EQ(terminal_.str(), "\rgudgeon: writing TOLM.OUT 25%\rgudgeon: writing TOLM.OUT 100%");
}

TEST_F(Progress, ErasingBlanksTheLineOnceAndAnUpdateDrawsItAgain) {
  now_ += milliseconds(1500);
  line_.rows_written(420);
  terminal_.str("");
  line_.erase();
  line_.erase();
  // The drawn text is 29 characters long: 26 up to the percentage, then "42%".
  const std::string blank = "\r" + std::string(29, ' ') + "\r";
  EXPECT_EQ(terminal_.str(), blank);
  // The same count as before the erasing must be drawn again, although the percentage has not
  // changed.
  line_.rows_written(420);
  EXPECT_EQ(terminal_.str(), blank + "\rgudgeon: writing TOLM.OUT 42%");
}

TEST_F(Progress, MoreRowsThanEstimatedStayAtOneHundredPercent) {
  now_ += milliseconds(2000);
  line_.rows_written(5000);
  EXPECT_EQ(terminal_.str(), "\rgudgeon: writing TOLM.OUT 100%");
}

TEST_F(Progress, TextWrittenAroundTheLineStartsOnAnErasedLine) {
  ErasingBuffer buffer(*terminal_.rdbuf(), line_);
  std::ostream err(&buffer);
  now_ += milliseconds(1000);
  line_.rows_written(500);
  err << "sqrt: DOMAIN error\r\n" << std::flush;
  line_.rows_written(600);
  EXPECT_EQ(terminal_.str(), "\rgudgeon: writing TOLM.OUT 50%\r" + std::string(29, ' ') +
                                 "\rsqrt: DOMAIN error\r\n\rgudgeon: writing TOLM.OUT 60%");
}

}  // namespace
}  // namespace gudgeon
