/*
 * Turns a crank sweep into CSV text and hands it to a byte sink. The constructor writes the head,
 * worker threads format chunks into blocks of their own, and the calling thread writes those
 * blocks in sweep order. The two sides share one changing value, an atomic flag that tells workers
 * to stop formatting once the sink has refused.
 */
#include "kinematics/csv.h"

#include <cmath>
#include <numbers>
#include <string>

#include "kinematics/chunked_sweep.h"
#include "kinematics/extended_choice.h"
#include "kinematics/pin_motion_steps.h"
#include "kinematics/shortest_chars.h"
#include "kinematics/trig/asin.h"

namespace gudgeon {
namespace {

// Widest row: eight shortest round-trip doubles, their commas and the line end.
constexpr std::size_t row_capacity = 8 * (shortest_chars_capacity + 1) + 1;

char* field(char* out, double value) {
  return write_shortest(out, value);
}
// An absent value writes nothing, so its column stays as two adjacent commas and the later columns
// keep their places.
char* field(char* out, const std::optional<double>& value) {
  return value ? field(out, *value) : out;
}

// The product is tested too: 1e308 times 100 overflows to infinity and gives an empty field.
std::optional<double> times(const std::optional<double>& value, double factor) {
  if (!value || !std::isfinite(*value * factor))
    return std::nullopt;
  return *value * factor;
}

}  // namespace

PinMotion pin_motion(const Parameters& parameters, double sin_angle, double cos_angle) {
  return pin_motion_steps<extended_choice::Extended>(parameters.rod_length, parameters.crank_radius,
                                                     sin_angle, cos_angle, correct_asin);
}

// For example, 60 rev/min gives 2 pi, about 6.283 rad/s.
double angular_speed(double rpm) {
  return 2.0 * std::numbers::pi * rpm / 60.0;
}

std::string csv_head(std::optional<double> rpm) {
  std::string head = "angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg";
  if (rpm)
    head += ",velocity,acceleration";
  return head + "\n";
}

// The head is written while `ok_` is initialised, and `refused_` reads `ok_`, so the members must
// stay declared in that order.
CsvRows::CsvRows(ByteSink& sink, const Parameters& parameters, std::optional<double> rpm)
    : sink_(sink),
      parameters_(parameters),
      rpm_(rpm),
      omega_(rpm ? angular_speed(*rpm) : 0.0),
      ok_(sink.write(csv_head(rpm))),
      refused_(!ok_) {}

CsvBlock CsvRows::make_result(const SweepChunkRows& chunk) const {
  // After a refusal (a full disk) the remaining rows are not formatted.
  if (refused_.load(std::memory_order_relaxed))
    return {};
  // The last field may write scratch past the widest row's end.
  CsvBlock block{
      std::unique_ptr<char[]>(new char[chunk.rows.size() * row_capacity + shortest_chars_room]), 0};
  char* const start = block.bytes.get();
  char* out = start;
  for (const SweepRow& row : chunk.rows) {
    const PinMotion motion = pin_motion(parameters_, row.sin_angle, row.cos_angle);
    out = field(out, row.crank_angle);
    *out++ = ',';
    out = field(out, row.position.gudgeon_x);
    *out++ = ',';
    out = field(out, row.position.gudgeon_z);
    *out++ = ',';
    out = field(out, motion.dz_dtheta);
    *out++ = ',';
    out = field(out, motion.d2z_dtheta2);
    *out++ = ',';
    out = field(out, motion.rod_angle_deg);
    if (rpm_) {
      *out++ = ',';
      out = field(out, times(motion.dz_dtheta, omega_));
      *out++ = ',';
      // The chain rule at constant crank speed: one factor of omega for velocity, two for
      // acceleration.
      out = field(out, times(motion.d2z_dtheta2, omega_ * omega_));
    }
    *out++ = '\n';
  }
  block.size = static_cast<std::size_t>(out - start);
  return block;
}

void CsvRows::use_result(CsvBlock& rows, std::int64_t) {
  // Once false, `ok_` stays false and short-circuits the write, so the empty blocks made after a
  // refusal never reach the sink.
  ok_ = ok_ && sink_.write(std::string_view(rows.bytes.get(), rows.size));
  refused_.store(!ok_, std::memory_order_relaxed);
}

bool format_csv(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                std::optional<double> rpm, std::ostream& err, const SweepThreads& threads) {
  CsvRows rows(sink, parameters, rpm);
  SweepConsumer* const consumers[] = {&rows};
  // The sweep runs to its end even after a refusal, so `sweep` and the DOMAIN lines come out the
  // same.
  run_chunked_sweep(parameters, sweep, threads, consumers, &err);
  return rows.ok();
}

}  // namespace gudgeon
