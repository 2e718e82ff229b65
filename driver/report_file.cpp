#include "driver/report_file.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "driver/file_sink.h"
#include "driver/program_state.h"
#include "kinematics/report.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

// The reason, in one line: the user can act on "No space left on device".
void explain(std::ostream& err, const std::string& name, int error_number) {
  err << "gudgeon: " << name << ": " << std::strerror(error_number) << '\n' << std::flush;
}

}  // namespace

ReportStatus write_report(std::ostream& out, std::ostream& err, const std::string& name) {
  int open_error = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(name, open_error);
  if (!file) {
    out << "FAILED TO OPEN OUTPUT FILE: " << name << '\n' << bell << std::flush;
    explain(err, name, open_error);
    return ReportStatus::open_failed;
  }
  if (file->mode() == WriteMode::in_place) {
    err << "gudgeon: " << name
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
    out << "FAILED TO WRITE OUTPUT FILE: " << name << '\n' << bell << std::flush;
    explain(err, name, write_error != 0 ? write_error : EIO);
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
