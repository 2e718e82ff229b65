// Prints one value in the prompt family's number style: a floating value with the fewest
// decimals that reproduce it and in engineering form wherever an exponent would show,
// and 16-bit, 32-bit and floating values with thousands separators. The conversion
// names the value's kind and may be a complete format of the caller's own ("%8.3lf").
#pragma once

#include <iosfwd>
#include <string_view>

#include "prompt/value_ref.h"

namespace gudgeon {

// Prints "<label> = " when the label is not empty, then the value text. An unusable
// conversion or format prints the line "vpr ERROR" and nothing else ("cf ERROR" before
// it when cf refused the conversion). `value` must be of the conversion's kind.
void vpr(std::ostream& out, std::string_view label, ConstValueRef value,
         std::string_view conversion);

}  // namespace gudgeon
