#include "prompt/precision_needed.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "prompt/cf.h"
#include "prompt/value_conversion.h"
#include "prompt/value_format.h"

namespace gudgeon {
namespace {

template <typename Floating>
std::int16_t search_precision(Floating value, std::string_view conversion) {
  constexpr bool is_float = std::is_same_v<Floating, float>;
  assert(conversion_kind(conversion) == (is_float ? kind_float : kind_double));
  const std::size_t letter_at = conversion_letter_position(conversion);
  if (letter_at == std::string_view::npos) {
    return max_precision;
  }
  const char letter = conversion[letter_at];
  for (int precision = 0; precision < max_precision; ++precision) {
    // The text is as long as the value needs ("%.0f" of 1e300 is 301
    // digits), never cut to a fixed buffer.
    const std::string printed = format_with_precision(letter, precision, value);
    const double read_back = std::strtod(printed.c_str(), nullptr);
    // A float is compared as the float its text reads back to, not as the wider double:
    // 0.1f is "0.1" although the double 0.1 differs from it by more than the tolerance.
    const double comparable = is_float ? static_cast<double>(nearest_float(read_back)) : read_back;
    if (std::fabs(static_cast<double>(value) - comparable) < precision_tolerance) {
      return static_cast<std::int16_t>(precision);
    }
  }
  return max_precision;
}

}  // namespace

std::int16_t precision_needed(float value, std::string_view conversion) {
  return search_precision(value, conversion);
}

std::int16_t precision_needed(double value, std::string_view conversion) {
  return search_precision(value, conversion);
}

}  // namespace gudgeon
