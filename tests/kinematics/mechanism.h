// A mechanism for tests: rod, crank radius and angular increment.
#pragma once

#include "kinematics/pin_position.h"

namespace gudgeon::testing_support {

inline Parameters mechanism(double rod, double radius, double step = 5.0) {
  Parameters p;
  p.rod_length = rod;
  p.crank_radius = radius;
  p.angle_step = step;
  return p;
}

}  // namespace gudgeon::testing_support
