// Numbers in fields of a fixed width on the graphics screen (the axis value labels, the
// click read-out): as the caller's format prints them where that fits, in the engineering
// form of the prompts' number style where it does not, so that a field never shows a
// number cut to a wrong magnitude.
#pragma once

#include <cstddef>
#include <string>

#include "prompt/number_style.h"

namespace gudgeon {

// `format` takes one double ("%.1f"). Where its text is wider than `columns`, the
// engineering form with `decimals` decimals, or fewer until it fits (never fewer than none).
[[nodiscard]] std::string fit_number(double value, const char* format, std::size_t columns,
                                     int decimals, PlusSign plus);

}  // namespace gudgeon
