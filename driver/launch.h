// Start-up of the real program: picks the presenter (a window when a display can be
// opened, headless otherwise), the console screen (the terminal's, or none for piped
// output) and the key reader, builds the machine from them and runs the program on it.
#pragma once

namespace gudgeon {

[[nodiscard]] int launch();

}  // namespace gudgeon
