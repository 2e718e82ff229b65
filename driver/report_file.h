// The report file TOLM.OUT: the formatted report put into the file so that it appears
// complete or not at all. One that cannot be opened or written is reported on the console
// and never passes for success.
#pragma once

#include <iosfwd>
#include <string>

#include "driver/program_state.h"

namespace gudgeon {

enum class ReportStatus { written, open_failed, write_failed };

// Whether a long report shows its progress on the error stream (only ever a terminal).
enum class ReportProgressLine { hidden, on_error_stream };

// Where "FAILED TO OPEN OUTPUT FILE" goes: to the console with the bell, where a person
// watches it, or to the error stream without it (a script, a quiet run).
enum class FailureLine { console_with_bell, error_stream };

// Writes the report file `name` from the program state. On failure prints
// "FAILED TO OPEN OUTPUT FILE: <name>" (or "FAILED TO WRITE ...") and the bell to `out`
// and the reason to `err` ("gudgeon: TOLM.OUT: No space left on device"); the caller then
// ends the run with exit code 1. A file written in place (its folder is not writable) is
// noted on `err`.
[[nodiscard]] ReportStatus write_report(
    std::ostream& out, std::ostream& err, const std::string& name = report_name,
    ReportProgressLine progress_line = ReportProgressLine::hidden,
    FailureLine failure_line = FailureLine::console_with_bell);

}  // namespace gudgeon
