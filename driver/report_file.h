// The report file TOLM.OUT: the formatted report put into the file so that it appears
// complete or not at all. One that cannot be opened or written is reported on the console
// and never passes for success.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "driver/file_sink.h"
#include "driver/program_state.h"
#include "kinematics/report.h"

namespace gudgeon {

class AtomicFile;

enum class ReportStatus { written, open_failed, write_failed };

// Whether a long report shows its progress on the error stream (only ever a terminal).
enum class ReportProgressLine { hidden, on_error_stream };

// Where "FAILED TO OPEN OUTPUT FILE" goes: to the console with the bell, where a person
// watches it, or to the error stream without it (a script, a quiet run).
enum class FailureLine { console_with_bell, error_stream };

// Writes the report file `name` from the program state. On failure prints
// "FAILED TO OPEN OUTPUT FILE: <name>" (or "FAILED TO WRITE ...") and the bell to `out`
// and the reason to `err` ("gudgeon: TOLM.OUT: No space left on device"); the caller then
// ends the run with exit code 1. A file written in place (its folder is not writable) is
// noted on `err`. The sweep is the report's alone, on `threads`.
[[nodiscard]] ReportStatus write_report(
    std::ostream& out, std::ostream& err, const std::string& name = report_name,
    ReportProgressLine progress_line = ReportProgressLine::hidden,
    FailureLine failure_line = FailureLine::console_with_bell, const SweepThreads& threads = {});

// The same report file as one consumer of a sweep that other files share: opened when
// made, its rows written as the sweep hands them over, and what write_report would say
// said by say_opening() and finish(), at the file's turn.
class ReportFileRun {
 public:
  ReportFileRun(const std::string& name, ReportProgress progress,
                FailureLine failure_line = FailureLine::console_with_bell);
  ~ReportFileRun();
  ReportFileRun(const ReportFileRun&) = delete;
  ReportFileRun& operator=(const ReportFileRun&) = delete;

  // The leftovers removed, the failure to open, or the note that the file is written in
  // place; nothing otherwise.
  void say_opening(std::ostream& out, std::ostream& err) const;
  // The consumer of the sweep's rows; null when the file could not be opened.
  [[nodiscard]] SweepConsumer* rows() { return rows_.get(); }
  // After the sweep: commits, or discards and says why.
  [[nodiscard]] ReportStatus finish(std::ostream& out, std::ostream& err);

 private:
  std::string name_;
  FailureLine failure_line_;
  FileProblem open_problem_;
  std::vector<std::string> removed_;
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<AtomicFileSink> sink_;
  std::unique_ptr<ReportRows> rows_;
};

}  // namespace gudgeon
