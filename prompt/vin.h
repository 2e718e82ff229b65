// Asks for one value on the console: prints the label, the default (and a unit) in square
// brackets through vpr, reads exactly one line and stores into the caller's variable the
// value typed there or, when nothing on the line converts, the default as shown. User input
// is never an error; an unusable conversion prints "VIN ERROR" and reads nothing.
#pragma once

#include <iosfwd>
#include <string_view>

#include "prompt/value_ref.h"

namespace gudgeon {

// Only the first 39 characters of a line take part: what a TextBuffer holds.
inline constexpr std::size_t input_line_limit = 39;

// The program's call `vin(in, out, "Connecting rod length", &rod_length, "lf", 2.4, "")`
// prints "Connecting rod length [2.4] ? ". `default_value` is the character code for a
// character and is not used for a text, whose brackets show its current contents.
// `destination` must be of the conversion's kind.
void vin(std::istream& in, std::ostream& out, std::string_view label, ValueRef destination,
         std::string_view conversion, double default_value, std::string_view unit);

}  // namespace gudgeon
