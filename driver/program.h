// The program itself: the start sequence on the console, the graphics phase with its
// click loop, and the exit sequence, on the installed machine. Returns the exit code:
// 0 after the closing line, 1 when the report could not be written.
#pragma once

namespace gudgeon {

[[nodiscard]] int run_program();

}  // namespace gudgeon
