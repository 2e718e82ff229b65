#include "kinematics/report.h"

#include <ostream>

#include "kinematics/pin_position.h"

namespace gudgeon {
namespace {

constexpr char bell = '\a';

// Every line of the file ends in CR LF, as a DOS text-mode stream writes it; the file is
// opened in binary mode so that no platform adds or removes anything.
bool put(std::FILE* file, const char* text) {
  return std::fputs(text, file) >= 0;
}

bool put_number_line(std::FILE* file, const char* format, double value) {
  return std::fprintf(file, format, value) >= 0;
}

}  // namespace

ReportStatus write_report_content(std::FILE* file, const Parameters& parameters, SweepState& sweep,
                                  std::ostream& err) {
  bool ok = put(file, "Gudgeon Pin Position\r\n") &&
            put_number_line(file, "Connecting rod length = %.4lf\r\n", parameters.rod_length) &&
            put_number_line(file, "Crank throw = %.4lf\r\n", parameters.crank_radius) &&
            put_number_line(file, "Angular increment = %.4lf deg\r\n\r\n", parameters.angle_step) &&
            put(file, "A = crank angle (deg) (0=tdc,180=bdc)\r\n") &&
            put(file, "X = gudgeon pin position (measured relative to crank center)\r\n") &&
            put(file, "Z = gudgeon pin position (measured relative to tdc)\r\n\r\n") &&
            std::fprintf(file, "%9s%9s%9s\r\n\r\n", "A", "X", "Z") >= 0;
  if (ok) {
    run_sweep(parameters, sweep, err, [&](double crank_angle, const PinPosition& position) {
      // After the first failure (a full disk) the remaining rows are not attempted.
      ok = ok && std::fprintf(file, "%9.3lf%9.3lf%9.3lf\r\n", crank_angle, position.gudgeon_x,
                              position.gudgeon_z) >= 0;
    });
  }
  ok = ok && std::fflush(file) == 0 && !std::ferror(file);
  return ok ? ReportStatus::written : ReportStatus::write_failed;
}

ReportStatus write_report(std::ostream& out, std::ostream& err) {
  state.report_file = std::fopen(report_name, "wb");
  if (state.report_file == nullptr) {
    out << "FAILED TO OPEN OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
    return ReportStatus::open_failed;
  }
  ReportStatus status = write_report_content(state.report_file, state.parameters, state.sweep, err);
  if (std::fclose(state.report_file) != 0) {
    status = ReportStatus::write_failed;
  }
  state.report_file = nullptr;
  if (status != ReportStatus::written) {
    out << "FAILED TO WRITE OUTPUT FILE: " << report_name << '\n' << bell << std::flush;
  }
  return status;
}

}  // namespace gudgeon
