// The report file TOLM.OUT: the formatted report put into the file so that it appears
// complete or not at all. One that cannot be opened or written is reported on the console
// and never passes for success.
#pragma once

#include <iosfwd>

namespace gudgeon {

enum class ReportStatus { written, open_failed, write_failed };

// Whether a long report shows its progress on the error stream (only ever a terminal).
enum class ReportProgressLine { hidden, on_error_stream };

// Writes report_name in the current directory from the program state. On failure prints
// "FAILED TO OPEN OUTPUT FILE: TOLM.OUT" (or "FAILED TO WRITE ...") and the bell to `out`;
// the caller then ends the run with exit code 1.
[[nodiscard]] ReportStatus write_report(
    std::ostream& out, std::ostream& err,
    ReportProgressLine progress_line = ReportProgressLine::hidden);

}  // namespace gudgeon
