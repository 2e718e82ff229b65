// report_floor: the yardsticks of the headless run. Computes the same sweep with the same
// pin_position and writes the same report bytes to TOLM.OUT in the current directory, in
// one buffer and one write, no plot, no dialogue, no temporary file, no fsync:
//   report_floor printf   ROD RADIUS STEP   rows through snprintf("%9.3lf%9.3lf%9.3lf")
//   report_floor to_chars ROD RADIUS STEP   rows through std::to_chars(fixed, 3), padded
// and the CSV's yardstick, the same CSV bytes as `--csv FILE --rpm RPM` to FLOOR.CSV, from
// the same pin_position and pin_motion, each number through std::to_chars, on one thread,
// written a mebibyte at a time:
//   report_floor csv ROD RADIUS STEP RPM
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include <cmath>
#include <optional>

#include "driver/program_state.h"
#include "kinematics/csv.h"
#include "kinematics/pin_position.h"

namespace {

using gudgeon::Parameters;
using gudgeon::PinPosition;
using gudgeon::SweepState;

void head(std::string& out, const Parameters& p) {
  char text[512];
  const int n = std::snprintf(text, sizeof text,
                              "Gudgeon Pin Position\r\nConnecting rod length = %.4lf\r\n"
                              "Crank throw = %.4lf\r\nAngular increment = %.4lf deg\r\n\r\n"
                              "A = crank angle (deg) (0=tdc,180=bdc)\r\n"
                              "X = gudgeon pin position (measured relative to crank center)\r\n"
                              "Z = gudgeon pin position (measured relative to tdc)\r\n\r\n"
                              "%9s%9s%9s\r\n\r\n",
                              p.rod_length, p.crank_radius, p.angle_step, "A", "X", "Z");
  out.append(text, static_cast<std::size_t>(n));
}

void printf_row(std::string& out, double a, double x, double z) {
  char line[1024];
  const int n = std::snprintf(line, sizeof line, "%9.3lf%9.3lf%9.3lf\r\n", a, x, z);
  out.append(line, static_cast<std::size_t>(n));
}

void to_chars_field(std::string& out, double value) {
  char field[400];
  const std::to_chars_result r =
      std::to_chars(field, field + sizeof field, value, std::chars_format::fixed, 3);
  const auto length = static_cast<std::size_t>(r.ptr - field);
  if (length < 9)
    out.append(9 - length, ' ');
  out.append(field, length);
}

void to_chars_row(std::string& out, double a, double x, double z) {
  to_chars_field(out, a);
  to_chars_field(out, x);
  to_chars_field(out, z);
  out.append("\r\n");
}

void csv_field(std::string& out, std::optional<double> value) {
  if (!value || !std::isfinite(*value))
    return;
  char digits[32];
  const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, *value);
  out.append(digits, r.ptr);
}

void csv_row(std::string& out, const Parameters& p, double omega, double a, const PinPosition& at,
             const SweepState& sweep) {
  const gudgeon::PinMotion motion = gudgeon::pin_motion(p, sweep.sin_angle, sweep.cos_angle);
  const auto times = [](std::optional<double> v, double k) -> std::optional<double> {
    return v ? std::optional(*v * k) : std::nullopt;
  };
  csv_field(out, a);
  out += ',';
  csv_field(out, at.gudgeon_x);
  out += ',';
  csv_field(out, at.gudgeon_z);
  out += ',';
  csv_field(out, motion.dz_dtheta);
  out += ',';
  csv_field(out, motion.d2z_dtheta2);
  out += ',';
  csv_field(out, motion.rod_angle_deg);
  out += ',';
  csv_field(out, times(motion.dz_dtheta, omega));
  out += ',';
  csv_field(out, times(motion.d2z_dtheta2, omega * omega));
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const bool csv = argc == 6 && std::strcmp(argv[1], "csv") == 0;
  if (!csv && (argc != 5 ||
               (std::strcmp(argv[1], "printf") != 0 && std::strcmp(argv[1], "to_chars") != 0))) {
    std::fprintf(stderr,
                 "usage: report_floor printf|to_chars ROD RADIUS STEP\n"
                 "       report_floor csv ROD RADIUS STEP RPM\n");
    return 2;
  }
  const bool use_printf = std::strcmp(argv[1], "printf") == 0;
  const Parameters p{std::strtod(argv[2], nullptr), std::strtod(argv[3], nullptr),
                     std::strtod(argv[4], nullptr)};
  if (!gudgeon::sweep_step_count(p.angle_step, 10'000'000)) {
    std::fprintf(stderr, "report_floor: the step does not reach 180\n");
    return 2;
  }
  const double omega = csv ? gudgeon::angular_speed(std::strtod(argv[5], nullptr)) : 0.0;
  const char* name = csv ? "FLOOR.CSV" : "TOLM.OUT";
  std::FILE* file = std::fopen(name, "wb");
  if (!file) {
    std::perror(name);
    return 1;
  }
  std::string out;
  if (csv)
    out = "angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg,velocity,acceleration\n";
  else
    head(out, p);
  // The CSV, some 150 bytes a row, goes out a mebibyte at a time, as a plain streaming
  // writer's would; the report stays in one buffer.
  constexpr std::size_t csv_block = 1 << 20;
  bool written = true;
  SweepState sweep;
  std::ostringstream err;
  gudgeon::run_sweep(p, sweep, err, [&](double a, const PinPosition& at) {
    if (csv) {
      csv_row(out, p, omega, a, at, sweep);
      if (out.size() >= csv_block) {
        written = written && std::fwrite(out.data(), 1, out.size(), file) == out.size();
        out.clear();
      }
    } else if (use_printf) {
      printf_row(out, a, at.gudgeon_x, at.gudgeon_z);
    } else {
      to_chars_row(out, a, at.gudgeon_x, at.gudgeon_z);
    }
  });
  std::fputs(err.str().c_str(), stderr);
  written = written && std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(name);
    return 1;
  }
  return 0;
}
