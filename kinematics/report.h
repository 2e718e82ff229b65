// The report's content: the three parameters and one row per sweep step, with CR LF line
// ends on every platform, formatted in one pass into a byte sink. driver/report_file.h
// puts it into the file.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "kinematics/byte_sink.h"
#include "kinematics/sweep_state.h"

namespace gudgeon {

// Told, after each block has gone to the sink, about how many rows are written so far
// (a multiple of the block's rows, so it may pass the sweep's step count at the end).
using ReportProgress = std::function<void(std::int64_t rows_written)>;

// Formats the whole report into `sink`; false as soon as the sink refuses a block.
[[nodiscard]] bool format_report(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                                 std::ostream& err, const ReportProgress& progress = {});

}  // namespace gudgeon
