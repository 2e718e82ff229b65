// The program itself: the start sequence on the console, the graphics phase with its
// click loop, and the exit sequence, on the installed machine; or, in batch mode, the
// files alone. Returns the exit code: 0 after the closing line, 1 when a file could not
// be written.
#pragma once

#include "driver/options.h"

namespace gudgeon {

[[nodiscard]] int run_program(const Options& options = {});

}  // namespace gudgeon
