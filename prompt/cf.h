// Conversions: short texts in the manner of the standard formatted
// conversions ("lf", "hu", "%8.3lf") that name the kind of a prompted value. Only which
// characters occur counts, never their position or order. A negative kind marks the
// conversion unusable; cf says so on the console, conversion_kind never prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "prompt/value_ref.h"

namespace gudgeon {

// The kind code of `conversion`: 0 to 9 (see value_ref.h), or -1 or -3 when unusable.
[[nodiscard]] std::int8_t conversion_kind(std::string_view conversion);

// conversion_kind, and the line "cf ERROR" on `out` when the code is negative.
[[nodiscard]] std::int8_t cf(std::ostream& out, std::string_view conversion);

// Where the conversion letter of a floating kind stands: the first of e E f F g G.
// npos when there is none.
[[nodiscard]] std::size_t conversion_letter_position(std::string_view conversion);

}  // namespace gudgeon
