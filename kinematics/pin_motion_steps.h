// The CSV's derivatives and rod angle, written once for any type that rounds like the x87
// extended format, as pin_position_steps.h is: csv.cpp takes the build's type, the tests
// run both side by side.
#pragma once

#include <cmath>

#include "kinematics/csv.h"
#include "kinematics/pin_position_steps.h"

namespace gudgeon {

// `arcsine` is the rod angle's asin, of a double in [-1, 1].
template <typename Extended, typename Arcsine>
PinMotion pin_motion_steps(double rod_length, double crank_radius, double sin_angle,
                           double cos_angle, Arcsine&& arcsine) {
  using std::sqrt;
  // Wide enough in range that r^4 and S^3 neither overflow nor underflow for any double
  // lengths, so a derivative is lost only where it truly is not finite.
  const Extended r = crank_radius;
  const Extended rod = rod_length;
  const Extended s = sin_angle;
  const Extended c = cos_angle;
  // pin_position's own test, so that the rows without derivatives are the rows whose
  // position has no real root, on every machine; the root itself keeps the wide range.
  if (radicand_steps<Extended>(rod_length, crank_radius, sin_angle) < 0.0)
    return {};
  const Extended root = sqrt(rod * rod - r * r * s * s);

  const auto finite = [](Extended value) -> std::optional<double> {
    const double rounded = static_cast<double>(value);
    if (!std::isfinite(rounded))
      return std::nullopt;
    return rounded;
  };
  // X = r cos + S with S = sqrt(L^2 - r^2 sin^2), and Z = (r + L) - X.
  const Extended dx = -r * s - r * r * s * c / root;
  const Extended d2x = -r * c - r * r * (c * c - s * s) / root -
                       r * r * r * r * s * s * c * c / (root * root * root);
  PinMotion motion;
  motion.dz_dtheta = finite(-dx);
  motion.d2z_dtheta2 = finite(-d2x);
  const double ratio = static_cast<double>(r * s / rod);
  if (std::isnan(ratio))
    return motion;  // a rod of length zero at a dead centre
  // Rounding can take |r sin / L| a hair past 1 where the rod stands square to the crank.
  const double sine = ratio < -1.0 ? -1.0 : ratio > 1.0 ? 1.0 : ratio;
  motion.rod_angle_deg = finite(static_cast<Extended>(arcsine(sine)) / degrees_to_radians);
  return motion;
}

}  // namespace gudgeon
