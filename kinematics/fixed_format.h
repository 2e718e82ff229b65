// The report's fixed-point numbers ("%9.3f" and "%.4f") without the C library: the exact
// decimal rounding of the binary value that printf performs (ties to even, "-0.000" for
// small negatives, space padding), in integer arithmetic wherever that is exact. Values
// too large for it, and NaN and infinities, go to snprintf, so every text is printf's.
#pragma once

#include <cstddef>

namespace gudgeon {

// Room for any value at these precisions: DBL_MAX has 309 integer digits, then sign,
// point, decimals and the terminator.
inline constexpr std::size_t fixed_text_capacity = 320;

// Writes printf("%*.*f", width, decimals, value) into `out`, without a terminator, and
// returns its length; the fixed_text_capacity bytes at `out` may all be written, those past
// the length as scratch. `decimals` is 3 or 4.
std::size_t format_fixed(double value, int width, int decimals, char* out);

}  // namespace gudgeon
