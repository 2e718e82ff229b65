// Gudgeon-pin position of the in-line slider-crank for one crank angle, and the sweep
// that runs the crank angle from 0 to 180 degrees by repeated addition of the step.
// The printed results depend on the exact rounding: the steps that form intermediates in
// x87 extended precision (long double) keep it, everything stored is a double.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "kinematics/sweep_state.h"

namespace gudgeon {

inline constexpr double sweep_start_deg = 0.0;
inline constexpr double sweep_end_deg = 180.0;  // inclusive
// 3.1415926535898 / 180: eleven units in the last place above the double nearest pi/180.
// The report's last digits follow from this factor, so it is not pi/180.
inline constexpr double degrees_to_radians = 0.017453292519943334;

struct PinPosition {
  double gudgeon_x = 0.0;  // length unit; from the crank centre
  double gudgeon_z = 0.0;  // length unit; from top dead centre, (r + L) - X
};

// Sets sweep.sin_angle and sweep.cos_angle. A negative radicand (|L| < |r|) is not an
// error: the root counts as 0.0 and one "sqrt: DOMAIN error" line goes to `err`.
PinPosition pin_position(double crank_angle, const Parameters& parameters, SweepState& sweep,
                         std::ostream& err);
// The same, counting a negative radicand in `domain_errors` instead of printing its line:
// for sweeps that say their DOMAIN lines later, or more than once.
PinPosition pin_position(double crank_angle, const Parameters& parameters, SweepState& sweep,
                         std::int64_t& domain_errors);

// The line pin_position prints for a negative radicand.
inline constexpr std::string_view domain_error_line = "sqrt: DOMAIN error\r\n";
// `count` of those lines, as that many pin_position calls would have printed them.
void write_domain_errors(std::ostream& err, std::int64_t count);

// crank_angle + angle_step, formed in extended and rounded to double.
double advance_crank_angle(double crank_angle, double angle_step);

// Runs `step(crank_angle, position)` for 0, 0 + step, ... while the angle is <= 180.
// The step must be one that sweep_step_count accepts, or the sweep never ends.
template <typename Step>
void run_sweep(const Parameters& parameters, SweepState& sweep, std::ostream& err, Step&& step) {
  for (sweep.crank_angle = sweep_start_deg; sweep.crank_angle <= sweep_end_deg;
       sweep.crank_angle = advance_crank_angle(sweep.crank_angle, parameters.angle_step)) {
    step(sweep.crank_angle, pin_position(sweep.crank_angle, parameters, sweep, err));
  }
}

// Number of steps the sweep makes with this increment, counted by the same repeated
// addition; nullopt when it would make more than `limit` (or never end).
std::optional<std::int64_t> sweep_step_count(double angle_step, std::int64_t limit);

// Whether sweep_step_count would give a count, without running the additions where their
// rounding cannot change the answer: the sweep itself is then the one run of them.
[[nodiscard]] bool sweep_step_accepted(double angle_step, std::int64_t limit);

// L^2 - r^2 sin^2 exactly as pin_position forms it: negative where there is no real position.
double pin_radicand(const Parameters& parameters, double sin_angle);

// How this build computes the extended intermediates: "x87 hardware" or "software".
const char* extended_arithmetic();

}  // namespace gudgeon
