#include "kinematics/pin_position.h"

#include <cmath>
#include <ostream>

namespace gudgeon {
namespace {

// The x87 80-bit format on x86 and x86-64; see cmake/extended_precision.cmake.
using extended = long double;

}  // namespace

PinPosition pin_position(double crank_angle, const Parameters& parameters, SweepState& sweep,
                         std::ostream& err) {
  const double rod = parameters.rod_length;
  const double radius = parameters.crank_radius;

  const double argument =
      static_cast<double>(static_cast<extended>(crank_angle) * degrees_to_radians);
  sweep.sin_angle = std::sin(argument);
  sweep.cos_angle = std::cos(argument);

  const extended crank_pin_x = static_cast<extended>(radius) * sweep.cos_angle;
  // Association matters: (L*L) - (((r*r)*sin)*sin), all extended, one rounding at the end.
  const double radicand = static_cast<double>(static_cast<extended>(rod) * rod -
                                              static_cast<extended>(radius) * radius *
                                                  sweep.sin_angle * sweep.sin_angle);
  double root = 0.0;
  if (radicand < 0.0) {
    err << "sqrt: DOMAIN error\r\n";
  } else {
    root = std::sqrt(radicand);
  }

  PinPosition position;
  position.gudgeon_x = static_cast<double>(crank_pin_x + root);
  // At 0 degrees this is the rounding error of r + L, which sets the sign the report prints.
  position.gudgeon_z =
      static_cast<double>(static_cast<extended>(radius) + rod - position.gudgeon_x);
  return position;
}

double advance_crank_angle(double crank_angle, double angle_step) {
  return static_cast<double>(static_cast<extended>(crank_angle) + angle_step);
}

std::optional<std::int64_t> sweep_step_count(double angle_step, std::int64_t limit) {
  if (!(angle_step > 0.0)) {
    return std::nullopt;
  }
  std::int64_t count = 0;
  for (double angle = sweep_start_deg; angle <= sweep_end_deg;
       angle = advance_crank_angle(angle, angle_step)) {
    if (++count > limit) {
      return std::nullopt;
    }
  }
  return count;
}

}  // namespace gudgeon
