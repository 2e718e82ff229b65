// The CSV's shortest round-trip formatter against the C++ library's to_chars over any
// double: the same bytes, and nothing written past the room it may use.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "kinematics/shortest_chars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const double value = fuzz::take_double(bytes);

  // One byte past the room, which must keep its value.
  char text[shortest_chars_room + 1];
  std::memset(text, 0x5a, sizeof text);
  const char* const end = write_shortest(text, value);
  fuzz::require(text[shortest_chars_room] == 0x5a, "nothing written past the room");
  char expected[64];
  const std::to_chars_result library = std::to_chars(expected, expected + sizeof expected, value);
  const auto length = static_cast<std::size_t>(end - text);
  fuzz::require(library.ec == std::errc{} &&
                    static_cast<std::size_t>(library.ptr - expected) == length &&
                    length <= shortest_chars_capacity && std::memcmp(text, expected, length) == 0,
                "the text is the library's");
  return 0;
}
