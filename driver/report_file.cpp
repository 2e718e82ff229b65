#include "driver/report_file.h"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "driver/program_state.h"
#include "driver/report_progress.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

}  // namespace

ReportFileRun::ReportFileRun(const std::string& name, ReportProgress progress)
    : name_(name), file_(AtomicFile::open(name, open_error_)) {
  if (!file_)
    return;
  state.report_file = file_.get();
  sink_ = std::make_unique<AtomicFileSink>(*file_);
  rows_ = std::make_unique<ReportRows>(*sink_, state.parameters, std::move(progress));
}

ReportFileRun::~ReportFileRun() {
  state.report_file = nullptr;
}

void ReportFileRun::say_opening(std::ostream& out, std::ostream& err) const {
  if (!file_) {
    out << "FAILED TO OPEN OUTPUT FILE: " << name_ << '\n' << bell << std::flush;
    say_file_problem(err, name_, {}, open_error_);
  } else if (file_->mode() == WriteMode::in_place) {
    say_file_problem(err, name_,
                     "the folder is not writable, so the file is written in place (not atomically)",
                     0);
  }
}

ReportStatus ReportFileRun::finish(std::ostream& out, std::ostream& err) {
  state.report_file = nullptr;
  if (!file_)
    return ReportStatus::open_failed;
  if (rows_->ok() && file_->commit())
    return ReportStatus::written;
  const int write_error = file_->error_number();
  file_->discard();
  out << "FAILED TO WRITE OUTPUT FILE: " << name_ << '\n' << bell << std::flush;
  say_file_problem(err, name_, {}, write_error != 0 ? write_error : EIO);
  return ReportStatus::write_failed;
}

ReportStatus write_report(std::ostream& out, std::ostream& err, const std::string& name,
                          ReportProgressLine progress_line, const SweepThreads& threads) {
  std::optional<ProgressLine> line;
  if (progress_line == ReportProgressLine::on_error_stream) {
    // The share needs no exact count: the step's rough number of rows is enough.
    const auto rows =
        static_cast<std::int64_t>((sweep_end_deg - sweep_start_deg) / state.parameters.angle_step) +
        1;
    line.emplace(err, "gudgeon: writing " + name, rows);
  }
  ReportFileRun report(name, [&line](std::int64_t written) {
    if (line)
      line->rows_written(written);
  });
  report.say_opening(out, err);
  if (SweepConsumer* rows = report.rows()) {
    SweepConsumer* const consumers[] = {rows};
    if (line) {
      ErasingBuffer erasing(*err.rdbuf(), *line);
      std::ostream err_around_line(&erasing);
      run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err_around_line);
      line->erase();
    } else {
      run_chunked_sweep(state.parameters, state.sweep, threads, consumers, &err);
    }
  }
  return report.finish(out, err);
}

}  // namespace gudgeon
