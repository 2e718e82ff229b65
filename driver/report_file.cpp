/*
 * Puts the formatted report into a file through a chain: the sweep hands rows to rows_, which
 * writes to sink_, which writes to file_. The file is opened in the constructor, but the outcome
 * is only stored until say_opening() prints it. The order is construct, say_opening(), sweep into
 * rows() unless it is null, then finish(); write_report() runs it for one file.
 */
#include "driver/report_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/program_state.h"
#include "driver/report_progress.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

void say_failure(std::ostream& out, std::ostream& err, FailureLine failure_line,
                 std::string_view what, const std::string& name) {
  if (failure_line == FailureLine::error_stream)
    err << what << name << '\n' << std::flush;
  else
    out << what << name << '\n' << bell << std::flush;
}

}  // namespace

// open() fills open_problem_ and removed_, so both must stay declared before file_ in the class to
// be constructed by then.
ReportFileRun::ReportFileRun(const std::string& name, ReportProgress progress,
                             FailureLine failure_line)
    : name_(name),
      failure_line_(failure_line),
      file_(AtomicFile::open(name, open_problem_, &removed_)) {
  if (!file_)
    return;
  sink_ = std::make_unique<AtomicFileSink>(*file_);
  rows_ = std::make_unique<ReportRows>(*sink_, state.parameters, std::move(progress));
}

// Defined here, where AtomicFile is complete: the header only forward-declares it, and unique_ptr
// needs the full type to delete it.
ReportFileRun::~ReportFileRun() = default;

void ReportFileRun::say_opening(std::ostream& out, std::ostream& err) const {
  say_removed(err, removed_);
  if (!file_) {
    say_failure(out, err, failure_line_, "FAILED TO OPEN OUTPUT FILE: ", name_);
    say_file_problem(err, name_, {}, open_problem_);
  } else {
    say_how_opened(err, *file_);
  }
}

ReportStatus ReportFileRun::finish(std::ostream& out, std::ostream& err) {
  if (!file_)
    return ReportStatus::open_failed;
  if (rows_->ok() && file_->commit())
    return ReportStatus::written;
  // Read before discard(), so that the reason printed is that of the failed write or commit; when
  // the number is 0, EIO is reported.
  const int write_error = file_->error_number();
  file_->discard();
  say_failure(out, err, failure_line_, "FAILED TO WRITE OUTPUT FILE: ", name_);
  say_file_problem(err, name_, {}, write_error != 0 ? write_error : EIO);
  return ReportStatus::write_failed;
}

ReportStatus write_report(std::ostream& out, std::ostream& err, const std::string& name,
                          ReportProgressLine progress_line, FailureLine failure_line,
                          const SweepThreads& threads) {
  std::optional<ProgressLine> line;
  if (progress_line == ReportProgressLine::on_error_stream) {
    // The share needs no exact count: the step's rough number of rows is enough.
    const auto rows =
        static_cast<std::int64_t>((sweep_end_deg - sweep_start_deg) / state.parameters.angle_step) +
        1;
    line.emplace(err, "gudgeon: writing " + name, rows);
  }
  ReportFileRun report(
      name,
      [&line](std::int64_t written) {
        if (line)
          line->rows_written(written);
      },
      failure_line);
  report.say_opening(out, err);
  if (SweepConsumer* rows = report.rows()) {
    SweepConsumer* const consumers[] = {rows};
    if (line) {
      // What the sweep says goes through this buffer, which takes the progress line off first; the
      // line itself writes straight to err.
      ErasingBuffer erasing(*err.rdbuf(), *line);
      std::ostream err_around_line(&erasing);
      run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err_around_line);
      // finish() writes to the plain streams, so the line must be gone before it runs.
      line->erase();
    } else {
      run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err);
    }
  }
  return report.finish(out, err);
}

}  // namespace gudgeon
