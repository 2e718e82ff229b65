// The fewest digits of precision with which a floating value, printed with its
// conversion's letter, reads back to within 1e-9 of itself: 0 to 9, or 10
// when none does. The tolerance is absolute: values below 1e-9 need no digit with "f", a
// large value is close enough only once its text reads back exactly, a non-finite never.
#pragma once

#include <cstdint>
#include <string_view>

namespace gudgeon {

inline constexpr double precision_tolerance = 1e-9;
inline constexpr std::int16_t max_precision = 10;

// The conversion names the value's kind: a float for kind 8, a double for kind 9.
[[nodiscard]] std::int16_t precision_needed(float value, std::string_view conversion);
[[nodiscard]] std::int16_t precision_needed(double value, std::string_view conversion);

}  // namespace gudgeon
