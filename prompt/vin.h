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

// The program's own questions for a length or an angle: the prompt line of vin with "lf",
// but an answer must be wholly one finite number, white space around it aside. Anything
// else (a second word, a decimal comma, "1e400", "nan", a line cut at the limit) is
// refused with one line on `refusals` naming it, and the question is asked again. An empty
// or blank line and the end of input take the default.
void vin_number(std::istream& in, std::ostream& out, std::ostream& refusals, std::string_view label,
                double& destination, double default_value, std::string_view unit);

}  // namespace gudgeon
