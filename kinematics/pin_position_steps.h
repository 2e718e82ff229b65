// The arithmetic of pin_position and of the sweep's advance, written once for any type that
// rounds like the x87 extended format: long double where it is that format, SoftExtended
// elsewhere. pin_position.cpp picks the type; tests run both side by side.
#pragma once

#include <cmath>

#include "kinematics/pin_position.h"
#include "kinematics/trig/sin_cos.h"

namespace gudgeon {

// L^2 - r^2 sin^2, the square of the rod's reach along the axis. Association matters:
// (L*L) - (((r*r)*sin)*sin), all extended, one rounding at the end.
template <typename Extended>
double radicand_steps(double rod, double radius, double sin_angle) {
  return static_cast<double>(static_cast<Extended>(rod) * rod -
                             static_cast<Extended>(radius) * radius * sin_angle * sin_angle);
}

// Sets sin_angle and cos_angle as it goes; calls negative_radicand() where the root
// counts as 0.0.
template <typename Extended, typename NegativeRadicand>
PinPosition pin_position_steps(double crank_angle, double rod, double radius, double& sin_angle,
                               double& cos_angle, NegativeRadicand&& negative_radicand) {
  const double argument =
      static_cast<double>(static_cast<Extended>(crank_angle) * degrees_to_radians);
  // Correctly rounded, so that no machine's libm decides a printed digit.
  const SinCos trig = sin_cos(argument);
  sin_angle = trig.sine;
  cos_angle = trig.cosine;

  const Extended crank_pin_x = static_cast<Extended>(radius) * cos_angle;
  const double radicand = radicand_steps<Extended>(rod, radius, sin_angle);
  double root = 0.0;
  if (radicand < 0.0) {
    negative_radicand();
  } else {
    root = std::sqrt(radicand);
  }

  PinPosition position;
  position.gudgeon_x = static_cast<double>(crank_pin_x + root);
  // At 0 degrees this is the rounding error of r + L, which sets the sign the report prints.
  position.gudgeon_z =
      static_cast<double>(static_cast<Extended>(radius) + rod - position.gudgeon_x);
  return position;
}

template <typename Extended>
double advance_crank_angle_steps(double crank_angle, double angle_step) {
  return static_cast<double>(static_cast<Extended>(crank_angle) + angle_step);
}

}  // namespace gudgeon
