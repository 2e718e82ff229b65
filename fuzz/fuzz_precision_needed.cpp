// precision_needed over any floating conversion and value, float and double alike: besides
// memory and undefined-behaviour faults (a value of 1e308 is printed with all its digits),
// the answer is always 0 to 10.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "prompt/cf.h"
#include "prompt/precision_needed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  auto [conversion, rest] = fuzz::split_input(data, size);
  const double value = fuzz::take_double(rest);
  const std::int8_t kind = conversion_kind(conversion);
  if (kind == kind_double) {
    const std::int16_t digits = precision_needed(value, conversion);
    fuzz::require(digits >= 0 && digits <= max_precision, "double precision within 0..10");
  } else if (kind == kind_float) {
    float single;
    std::memcpy(&single, &value, sizeof single);
    const std::int16_t digits = precision_needed(single, conversion);
    fuzz::require(digits >= 0 && digits <= max_precision, "float precision within 0..10");
  }
  return 0;
}
