// The report's fixed-point formatter against snprintf over any double: the same text for
// "%*.*f" at 3 and 4 decimals and any field width up to 40 (past the widths it formats
// itself), and nothing written beyond its capacity.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "kinematics/fixed_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const double value = fuzz::take_double(bytes);
  const std::uint8_t choice = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
  const int decimals = (choice & 1) != 0 ? 4 : 3;
  const int width = (choice >> 1) % 41;

  // One byte past the capacity, which must keep its value.
  char text[fixed_text_capacity + 1];
  std::memset(text, 0x5a, sizeof text);
  const std::size_t length = format_fixed(value, width, decimals, text);
  fuzz::require(text[fixed_text_capacity] == 0x5a, "nothing written past the capacity");
  char expected[fixed_text_capacity];
  const int expected_length =
      std::snprintf(expected, sizeof expected, "%*.*f", width, decimals, value);
  fuzz::require(expected_length >= 0 && static_cast<std::size_t>(expected_length) == length &&
                    std::memcmp(text, expected, length) == 0,
                "the text is printf's");
  return 0;
}
