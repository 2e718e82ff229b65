#include "kinematics/report.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "kinematics/chunked_sweep.h"
#include "kinematics/fixed_format.h"
#include "kinematics/pin_position.h"

namespace gudgeon {
namespace {

constexpr int field_width = 9;
constexpr int row_decimals = 3;
constexpr int parameter_decimals = 4;
// A row of three fields at their widest, with its line end.
constexpr std::size_t row_capacity = 3 * fixed_text_capacity + 2;

std::string parameter_line(const char* label, double value, const char* tail) {
  char number[fixed_text_capacity];
  const std::size_t length = format_fixed(value, 0, parameter_decimals, number);
  return std::string(label) + std::string(number, length) + tail;
}

std::string report_head(const Parameters& parameters) {
  char columns[64];
  std::snprintf(columns, sizeof columns, "%9s%9s%9s\r\n\r\n", "A", "X", "Z");
  return "Gudgeon Pin Position\r\n" +
         parameter_line("Connecting rod length = ", parameters.rod_length, "\r\n") +
         parameter_line("Crank throw = ", parameters.crank_radius, "\r\n") +
         parameter_line("Angular increment = ", parameters.angle_step, " deg\r\n\r\n") +
         "A = crank angle (deg) (0=tdc,180=bdc)\r\n"
         "X = gudgeon pin position (measured relative to crank center)\r\n"
         "Z = gudgeon pin position (measured relative to tdc)\r\n\r\n" +
         columns;
}

// One chunk's rows as text, "%9.3lf%9.3lf%9.3lf" and CR LF each.
std::string format_rows(const SweepChunk& chunk, const Parameters& parameters, SweepState& sweep,
                        std::ostream& err) {
  std::string text;
  text.resize(chunk.angles.size() * 30 + row_capacity);
  std::size_t used = 0;
  for (const double crank_angle : chunk.angles) {
    const PinPosition position = pin_position(crank_angle, parameters, sweep, err);
    if (text.size() - used < row_capacity)
      text.resize(2 * text.size());
    char* out = text.data() + used;
    out += format_fixed(crank_angle, field_width, row_decimals, out);
    out += format_fixed(position.gudgeon_x, field_width, row_decimals, out);
    out += format_fixed(position.gudgeon_z, field_width, row_decimals, out);
    *out++ = '\r';
    *out++ = '\n';
    used = static_cast<std::size_t>(out - text.data());
  }
  text.resize(used);
  return text;
}

}  // namespace

// Every line of the file ends in CR LF, as a DOS text-mode stream writes it. The rows go
// to the sink a chunk (about 1 MiB) at a time, after the head.
bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                   std::ostream& err, const ReportProgress& progress) {
  bool ok = sink.write(report_head(parameters));
  std::int64_t rows_done = 0;
  const unsigned threads = sweep_threads();
  const std::int64_t chunk_rows = sweep_chunk_rows(parameters.angle_step, threads);
  run_sweep_in_chunks<std::string>(
      parameters, sweep, err, threads, chunk_rows,
      [&parameters](const SweepChunk& chunk, SweepState& scratch, std::ostream& chunk_err) {
        return format_rows(chunk, parameters, scratch, chunk_err);
      },
      [&](std::string& rows, std::string_view) {
        // After the first failure (a full disk) nothing more is written, but the sweep
        // runs on, so that its DOMAIN lines are those of a whole sweep.
        ok = ok && sink.write(rows);
        rows_done += chunk_rows;
        if (progress)
          progress(rows_done);
      });
  return ok;
}

}  // namespace gudgeon
