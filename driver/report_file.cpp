#include "driver/report_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/file_sink.h"
#include "driver/program_state.h"
#include "driver/report_progress.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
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

ReportStatus write_report(std::ostream& out, std::ostream& err, const std::string& name,
                          ReportProgressLine progress_line, FailureLine failure_line) {
  FileProblem open_problem;
  std::vector<std::string> removed;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(name, open_problem, &removed);
  say_removed(err, removed);
  if (!file) {
    say_failure(out, err, failure_line, "FAILED TO OPEN OUTPUT FILE: ", name);
    say_file_problem(err, name, {}, open_problem);
    return ReportStatus::open_failed;
  }
  say_how_opened(err, *file);
  AtomicFileSink sink(*file);
  const auto write_and_commit = [&](std::ostream& rows_err, const ReportProgress& progress) {
    return format_report(sink, state.parameters, state.sweep, rows_err, progress) && file->commit();
  };
  bool committed = false;
  if (progress_line == ReportProgressLine::on_error_stream) {
    // The share needs no exact count: the step's rough number of rows is enough.
    const auto rows =
        static_cast<std::int64_t>((sweep_end_deg - sweep_start_deg) / state.parameters.angle_step) +
        1;
    ProgressLine line(err, "gudgeon: writing " + name, rows);
    ErasingBuffer erasing(*err.rdbuf(), line);
    std::ostream err_around_line(&erasing);
    committed = write_and_commit(err_around_line,
                                 [&line](std::int64_t written) { line.rows_written(written); });
    line.erase();
  } else {
    committed = write_and_commit(err, {});
  }
  if (!committed) {
    const int write_error = file->error_number();
    file->discard();
    say_failure(out, err, failure_line, "FAILED TO WRITE OUTPUT FILE: ", name);
    say_file_problem(err, name, {}, write_error != 0 ? write_error : EIO);
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
