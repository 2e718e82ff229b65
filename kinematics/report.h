// The report's content: the three parameters and one row per sweep step, with CR LF line
// ends on every platform, formatted in one pass into a byte sink. driver/report_file.h
// puts it into the file.
#pragma once

#include <iosfwd>

#include "driver/program_state.h"
#include "kinematics/byte_sink.h"

namespace gudgeon {

// Formats the whole report into `sink`; false as soon as the sink refuses a block.
[[nodiscard]] bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                                 std::ostream& err);

}  // namespace gudgeon
