#include "driver/start_sequence.h"

#include <ostream>

#include "driver/program_state.h"
#include "kinematics/pin_position.h"
#include "prompt/vin.h"

namespace gudgeon {

void ask_parameters(std::istream& in, std::ostream& out) {
  Parameters& p = state.parameters;
  out << "Units of measurement don't matter but must be consistent\n";
  vin(in, out, "Connecting rod length", &p.rod_length, "lf", 2.4, "");
  out << "Radius measured from crank center to connecting rod driver center\n";
  vin(in, out, "Crank radius", &p.crank_radius, "lf", 0.6, "");
  // A step that is not positive, or too small to reach 180, would never finish the sweep.
  // The end of input gives the default, so this loop always ends.
  for (;;) {
    vin(in, out, "Angular increment", &p.angle_step, "lf", 5.0, "deg");
    if (sweep_step_count(p.angle_step, max_sweep_steps))
      break;
    // One line of an 80-column terminal.
    out << "The angular increment must be positive and reach 180 within 10,000,000 steps\n";
  }
}

}  // namespace gudgeon
