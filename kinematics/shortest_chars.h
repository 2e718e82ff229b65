// The shortest text that reads back as the same double, in the bytes of the C++ library's
// plain to_chars(first, last, value): the fewest significant digits (the nearest such when
// there are several), in fixed or exponent layout whichever is shorter, fixed on a tie. The
// digits come from a well-proven shortest-digit search; the layout is written here, and the
// same on every machine and in the web build, whose C++ library has no such conversion.
#pragma once

#include <cstddef>

namespace gudgeon {

// The longest text: "-2.2250738585072014e-308".
inline constexpr std::size_t shortest_chars_capacity = 24;
// The bytes at `out` that writing may touch: the text is stored in wide pieces, and those
// past its end are scratch (a sign, "0.000" and three words of digits).
inline constexpr std::size_t shortest_chars_room = 30;

// Writes `value` at `out`, where shortest_chars_room bytes may be written, without a
// terminator, and returns the end. Infinities and NaNs are "inf", "-inf", "nan" and "-nan",
// the sign being the value's sign bit, as the library writes them.
char* write_shortest(char* out, double value);

}  // namespace gudgeon
