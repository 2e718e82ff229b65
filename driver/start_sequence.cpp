#include "driver/start_sequence.h"

#include <ostream>

#include "driver/program_state.h"
#include "kinematics/pin_position.h"
#include "prompt/vin.h"

namespace gudgeon {

void ask_parameters(std::istream& in, std::ostream& out, std::ostream& refusals,
                    const GivenParameters& given) {
  Parameters& p = state.parameters;
  take_parameters(given);
  if (!given.rod_length || !given.crank_radius || !given.angle_step)
    out << "Units of measurement don't matter but must be consistent\n";
  if (!given.rod_length)
    vin_number(in, out, refusals, "Connecting rod length", p.rod_length, default_rod_length, "");
  if (!given.crank_radius) {
    out << "Radius measured from crank center to connecting rod driver center\n";
    vin_number(in, out, refusals, "Crank radius", p.crank_radius, default_crank_radius, "");
  }
  // A step that is not positive, or too small to reach 180, would never finish the sweep.
  // The end of input gives the default, so this loop always ends. A given step has
  // already passed the same test.
  while (!given.angle_step) {
    vin_number(in, out, refusals, "Angular increment", p.angle_step, default_angle_step, "deg");
    if (sweep_step_accepted(p.angle_step, max_sweep_steps))
      break;
    // One line of an 80-column terminal.
    refusals << "The angular increment must be positive and reach 180 within 10,000,000 steps\n";
  }
}

void take_parameters(const GivenParameters& given) {
  Parameters& p = state.parameters;
  p.rod_length = given.rod_length.value_or(default_rod_length);
  p.crank_radius = given.crank_radius.value_or(default_crank_radius);
  p.angle_step = given.angle_step.value_or(default_angle_step);
}

}  // namespace gudgeon
