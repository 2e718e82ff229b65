// The report file: the three parameters and one row per sweep step, written whole in one
// pass with CR LF line ends on every platform. A report that cannot be opened, written or
// closed is reported on the console and never passes for success.
#pragma once

#include <cstdio>
#include <iosfwd>

#include "driver/program_state.h"

namespace gudgeon {

enum class ReportStatus { written, open_failed, write_failed };

// Writes the report to an open stream; write_failed when any write or the flush fails.
[[nodiscard]] ReportStatus write_report_content(std::FILE* file, const Parameters& parameters,
                                                SweepState& sweep, std::ostream& err);

// Writes report_name in the current directory from the program state. On failure prints
// "FAILED TO OPEN OUTPUT FILE: TOLM.OUT" (or "FAILED TO WRITE ...") and the bell to `out`;
// the caller then ends the run with exit code 1.
[[nodiscard]] ReportStatus write_report(std::ostream& out, std::ostream& err);

}  // namespace gudgeon
