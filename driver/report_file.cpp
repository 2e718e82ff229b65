#include "driver/report_file.h"

#include <memory>
#include <ostream>

#include "driver/file_sink.h"
#include "driver/program_state.h"
#include "kinematics/report.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

}  // namespace

ReportStatus write_report(std::ostream& out, std::ostream& err, const std::string& name) {
  int open_error = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(name, open_error);
  if (!file) {
    out << "FAILED TO OPEN OUTPUT FILE: " << name << '\n' << bell << std::flush;
    return ReportStatus::open_failed;
  }
  state.report_file = file.get();
  AtomicFileSink sink(*file);
  const bool committed = format_report(sink, state.parameters, state.sweep, err) && file->commit();
  state.report_file = nullptr;
  if (!committed) {
    file->discard();
    out << "FAILED TO WRITE OUTPUT FILE: " << name << '\n' << bell << std::flush;
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
