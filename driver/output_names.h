// The outputs of a run checked against each other on the file system, after the command
// line is parsed and before any prompt, window or file: two names for one file (whatever
// their spelling, through links or "..") would leave only the last one written, and
// standard output can carry one file only.
#pragma once

#include <string>

#include "driver/options.h"

namespace gudgeon {

struct OutputCheck {
  std::string error;                   // a usage error ("what: why"); empty when the names are fine
  bool standard_output_taken = false;  // an output is standard output: the console moves to stderr
};

[[nodiscard]] OutputCheck check_outputs(const Options& options);

}  // namespace gudgeon
