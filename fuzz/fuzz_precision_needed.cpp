// precision_needed over any floating conversion and value, float and double alike: besides
// memory and undefined-behaviour faults (a value of 1e308 is printed with all its digits),
// the answer is 0 to 10, and it is the right one: printed by snprintf with that many digits
// the value reads back to within the tolerance, and with one digit fewer it does not (10:
// not even with 9).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "prompt/cf.h"
#include "prompt/precision_needed.h"
#include "prompt/value_conversion.h"

namespace {

// Whether `value` printed with `letter` and `precision` digits reads back close enough; a
// float compares as the float its text reads back to.
bool reads_back(double value, bool is_float, char letter, int precision) {
  const char format[] = {'%', '.', '*', letter, '\0'};
  const int length = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  double back = std::strtod(text.c_str(), nullptr);
  if (is_float)
    back = static_cast<double>(gudgeon::nearest_float(back));
  return std::fabs(value - back) < gudgeon::precision_tolerance;
}

void check(double value, bool is_float, std::string_view conversion, std::int16_t digits) {
  using gudgeon::fuzz::require;
  require(digits >= 0 && digits <= gudgeon::max_precision, "precision within 0..10");
  const std::size_t at = gudgeon::conversion_letter_position(conversion);
  if (at == std::string_view::npos) {
    require(digits == gudgeon::max_precision, "no letter: no precision reads back");
    return;
  }
  const char letter = conversion[at];
  if (digits == gudgeon::max_precision) {
    require(!reads_back(value, is_float, letter, digits - 1), "10 only when 9 digits fail");
    return;
  }
  require(reads_back(value, is_float, letter, digits), "the answer's digits read back");
  require(digits == 0 || !reads_back(value, is_float, letter, digits - 1),
          "one digit fewer does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  auto [conversion, rest] = fuzz::split_input(data, size);
  const double value = fuzz::take_double(rest);
  const std::int8_t kind = conversion_kind(conversion);
  if (kind == kind_double) {
    check(value, false, conversion, precision_needed(value, conversion));
  } else if (kind == kind_float) {
    float single;
    std::memcpy(&single, &value, sizeof single);
    check(static_cast<double>(single), true, conversion, precision_needed(single, conversion));
  }
  return 0;
}
