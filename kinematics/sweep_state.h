// The inputs and the scratch of the sweep, apart from the rest of the program state so
// that the kinematics need nothing else of the program. driver/program_state.h holds one
// of each in `state`; the writing module of each field is named in its comment.
#pragma once

namespace gudgeon {

// Typed at the three prompts; fixed for the rest of the run. Written by driver (vin).
struct Parameters {
  double rod_length = 0.0;    // length unit; connecting rod, crank pin to gudgeon pin
  double crank_radius = 0.0;  // length unit; crank centre to crank pin
  double angle_step = 0.0;    // degrees; increment of every sweep
};

// Scratch of the sweep; overwritten by every sweep. Written by kinematics and, as the
// running x of the grid lines, by display (draw_plot).
struct SweepState {
  double crank_angle = 0.0;  // degrees; after a sweep the first value above 180
  double sin_angle = 0.0;    // sine of crank_angle in radians
  double cos_angle = 0.0;    // cosine of the same argument
};

}  // namespace gudgeon
