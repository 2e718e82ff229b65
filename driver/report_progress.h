// The progress of a long report on a terminal: one line with the share of rows written,
// shown only once the report has taken about a second, redrawn as blocks are written, and
// erased before anything else reaches that terminal through the report's error stream and
// before the closing line. Never used when the error stream is not a terminal, so piped
// and redirected output keep exactly their bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace gudgeon {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds quiet_time{1000};

  ProgressLine(std::ostream& terminal, std::string what, std::int64_t total_rows,
               std::function<Clock::time_point()> now = Clock::now);
  // Redraws the line when it is due and its percentage has changed.
  void rows_written(std::int64_t rows);
  // Takes the line off the terminal; a later update draws it again.
  void erase();

 private:
  std::ostream& terminal_;
  std::string what_;
  std::int64_t total_rows_;
  std::function<Clock::time_point()> now_;
  Clock::time_point started_;
  std::size_t shown_length_ = 0;  // characters on the terminal now; 0 while erased
  int shown_percent_ = -1;
};

// Passes everything to `target`, erasing the progress line first: a DOMAIN line written
// while the line is shown starts at the left margin as it would without it.
class ErasingBuffer final : public std::streambuf {
 public:
  ErasingBuffer(std::streambuf& target, ProgressLine& line) : target_(target), line_(line) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override { return target_.pubsync(); }

 private:
  std::streambuf& target_;
  ProgressLine& line_;
};

}  // namespace gudgeon
