// Start-up of the real program: reads the command line, then picks the presenter (a window
// when a display can be opened and is wanted, headless otherwise), the console screen (the
// terminal's, or none for piped output or a batch run) and the key reader, builds the
// machine from them and runs the program on it.
#pragma once

#include <span>

namespace gudgeon {

// `arguments` as main() receives them; returns the exit code.
[[nodiscard]] int launch(std::span<const char* const> arguments);

}  // namespace gudgeon
