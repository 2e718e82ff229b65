// The sweep as CSV for spreadsheets and scripts: the report's steps at full precision, with
// the derivatives of Z in the crank angle, the rod's angle and, given a crank speed, the
// piston's velocity and acceleration. LF line ends and '.' decimals whatever the locale;
// every number in shortest round-trip form, a field left empty where it has no real value.
#pragma once

#include <atomic>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "kinematics/byte_sink.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/sweep_state.h"

namespace gudgeon {

// The motion of the pin at one crank angle, from the sine and cosine of that angle;
// nullopt where the value is not a real, finite number (L^2 < r^2 sin^2, or a zero root).
struct PinMotion {
  std::optional<double> dz_dtheta;      // length unit per radian
  std::optional<double> d2z_dtheta2;    // length unit per radian squared
  std::optional<double> rod_angle_deg;  // between the rod and the cylinder axis
};

[[nodiscard]] PinMotion pin_motion(const Parameters& parameters, double sin_angle,
                                   double cos_angle);

// rev/min to rad/s.
[[nodiscard]] double angular_speed(double rpm);

// A chunk's rows as text, in a block with room for the widest rows: not cleared before it is
// written, nor copied into a tighter one after.
struct CsvBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

// The CSV as one consumer of a sweep that others may share: the header goes to the sink
// when this is made, the rows chunk by chunk, formatted on the sweep's threads.
class CsvRows final : public SweepConsumerOf<CsvBlock> {
 public:
  CsvRows(ByteSink& sink, const Parameters& parameters, std::optional<double> rpm);
  // False once the sink has refused a block; nothing more is written then.
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::size_t bytes_per_row() const override { return rpm_ ? 150 : 110; }

 protected:
  CsvBlock make_result(const SweepChunkRows& chunk) const override;
  void use_result(CsvBlock& rows, std::int64_t row_count) override;

 private:
  ByteSink& sink_;
  Parameters parameters_;
  std::optional<double> rpm_;
  double omega_;
  bool ok_;
  std::atomic<bool> refused_;  // ok_ for the workers
};

// Formats the whole CSV into `sink` from a sweep of its own, the DOMAIN lines to `err`;
// with `rpm`, velocity and acceleration columns too. False as soon as the sink refuses
// a block.
[[nodiscard]] bool format_csv(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                              std::optional<double> rpm, std::ostream& err,
                              const SweepThreads& threads = {});

}  // namespace gudgeon
