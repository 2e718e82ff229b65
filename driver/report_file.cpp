#include "driver/report_file.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "driver/program_state.h"
#include "driver/report_progress.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

class AtomicFileSink final : public ByteSink {
 public:
  explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
  bool write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  AtomicFile& file_;
};

}  // namespace

ReportStatus write_report(std::ostream& out, std::ostream& err, ReportProgressLine progress_line) {
  int open_error = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(report_name, open_error);
  if (!file) {
    out << "FAILED TO OPEN OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    return ReportStatus::open_failed;
  }
  state.report_file = file.get();
  AtomicFileSink sink(*file);
  bool committed = false;
  if (progress_line == ReportProgressLine::on_error_stream) {
    const Parameters& p = state.parameters;
    // The share needs no exact count: the step's rough number of rows is enough.
    const auto rows =
        static_cast<std::int64_t>((sweep_end_deg - sweep_start_deg) / p.angle_step) + 1;
    ProgressLine line(err, std::string("gudgeon: writing ") + report_name, rows);
    ErasingBuffer erasing(*err.rdbuf(), line);
    std::ostream err_around_line(&erasing);
    committed = format_report(sink, p, state.sweep, err_around_line,
                              [&line](std::int64_t written) { line.rows_written(written); }) &&
                file->commit();
    line.erase();
  } else {
    committed = format_report(sink, state.parameters, state.sweep, err) && file->commit();
  }
  state.report_file = nullptr;
  if (!committed) {
    file->discard();
    out << "FAILED TO WRITE OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
