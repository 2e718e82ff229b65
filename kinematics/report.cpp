#include "kinematics/report.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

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
std::string format_rows(std::span<const SweepRow> rows) {
  std::string text;
  text.resize(rows.size() * 30 + row_capacity);
  std::size_t used = 0;
  for (const SweepRow& row : rows) {
    if (text.size() - used < row_capacity)
      text.resize(2 * text.size());
    char* out = text.data() + used;
    out += format_fixed(row.crank_angle, field_width, row_decimals, out);
    out += format_fixed(row.position.gudgeon_x, field_width, row_decimals, out);
    out += format_fixed(row.position.gudgeon_z, field_width, row_decimals, out);
    *out++ = '\r';
    *out++ = '\n';
    used = static_cast<std::size_t>(out - text.data());
  }
  text.resize(used);
  return text;
}

}  // namespace

ReportRows::ReportRows(ByteSink& sink, const Parameters& parameters, ReportProgress progress)
    : sink_(sink), progress_(std::move(progress)) {
  // Every line of the file ends in CR LF, as a DOS text-mode stream writes it.
  ok_ = sink_.write(report_head(parameters));
  refused_.store(!ok_, std::memory_order_relaxed);
}

std::string ReportRows::make_result(const SweepChunkRows& chunk) const {
  // After a refusal the text would be thrown away.
  if (refused_.load(std::memory_order_relaxed))
    return {};
  return format_rows(chunk.rows);
}

void ReportRows::use_result(std::string& rows, std::int64_t row_count) {
  // After the first failure (a full disk) nothing more is written, but the sweep runs on,
  // so that its DOMAIN lines are those of a whole sweep.
  ok_ = ok_ && sink_.write(rows);
  refused_.store(!ok_, std::memory_order_relaxed);
  rows_done_ += row_count;
  if (progress_)
    progress_(rows_done_);
}

bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                   std::ostream& err, const ReportProgress& progress, const SweepThreads& threads) {
  ReportRows rows(sink, parameters, progress);
  SweepConsumer* const consumers[] = {&rows};
  run_chunked_sweep(parameters, sweep, threads, consumers, &err);
  return rows.ok();
}

}  // namespace gudgeon
