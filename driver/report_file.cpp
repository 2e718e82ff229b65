#include "driver/report_file.h"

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

}  // namespace

ReportStatus write_report(std::ostream& out, std::ostream& err) {
  int open_error = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(report_name, open_error);
  if (!file) {
    out << "FAILED TO OPEN OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    return ReportStatus::open_failed;
  }
  state.report_file = file.get();
  AtomicFileSink sink(*file);
  const bool committed = format_report(sink, state.parameters, state.sweep, err) && file->commit();
  state.report_file = nullptr;
  if (!committed) {
    file->discard();
    out << "FAILED TO WRITE OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    return ReportStatus::write_failed;
  }
  return ReportStatus::written;
}

}  // namespace gudgeon
