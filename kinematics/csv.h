// The sweep as CSV for spreadsheets and scripts: the report's steps at full precision, with
// the derivatives of Z in the crank angle, the rod's angle and, given a crank speed, the
// piston's velocity and acceleration. LF line ends and '.' decimals whatever the locale;
// every number in shortest round-trip form, a field left empty where it has no real value.
#pragma once

#include <iosfwd>
#include <optional>

#include "kinematics/byte_sink.h"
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

// Runs the sweep and formats the whole CSV into `sink`; with `rpm`, velocity and
// acceleration columns too. False as soon as the sink refuses a block.
[[nodiscard]] bool format_csv(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                              std::optional<double> rpm, std::ostream& err);

}  // namespace gudgeon
