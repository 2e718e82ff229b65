#include "driver/report_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "driver/program_state.h"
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

// The reason, in one line: the user can act on "No space left on device".
void explain(std::ostream& err, int error_number) {
  err << "gudgeon: " << report_name << ": " << std::strerror(error_number) << '\n' << std::flush;
}

}  // namespace

ReportStatus write_report(std::ostream& out, std::ostream& err) {
  int open_error = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(report_name, open_error);
  if (!file) {
    out << "FAILED TO OPEN OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    explain(err, open_error);
    return ReportStatus::open_failed;
  }
  if (file->mode() == WriteMode::in_place) {
    err << "gudgeon: " << report_name
        << ": the folder is not writable, so the file is written in place (not atomically)\n"
        << std::flush;
  }
  state.report_file = file.get();
  AtomicFileSink sink(*file);
  const bool committed = format_report(sink, state.parameters, state.sweep, err) && file->commit();
  state.report_file = nullptr;
  if (!committed) {
    const int write_error = file->error_number();
    file->discard();
    out << "FAILED TO WRITE OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    explain(err, write_error != 0 ? write_error : EIO);
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
