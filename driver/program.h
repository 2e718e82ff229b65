// The program itself: the start sequence on the console and the exit sequence (the
// graphics phase between them arrives with the display modules). Returns the exit code:
// 0 after the closing line, 1 when the report could not be written.
#pragma once

#include <iosfwd>

namespace gudgeon {

[[nodiscard]] int run_program(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace gudgeon
