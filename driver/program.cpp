#include "driver/program.h"

#include <ostream>

#include "driver/program_state.h"
#include "driver/start_sequence.h"
#include "kinematics/report.h"

namespace gudgeon {

int run_program(std::istream& in, std::ostream& out, std::ostream& err) {
  ask_parameters(in, out);
  if (write_report(out, err) != ReportStatus::written)
    return 1;
  out << "\nYour data is on: " << report_name << '\n' << std::flush;
  return 0;
}

}  // namespace gudgeon
