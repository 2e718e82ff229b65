// A variable of any kind of the prompt family, held by value in the tests, with its
// alternatives in kind order like ValueRef and ConstValueRef.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <variant>

#include "prompt/value_ref.h"

namespace gudgeon::testing_support {

using AnyValue = std::variant<char, TextBuffer, std::int8_t, std::uint8_t, std::int16_t,
                              std::uint16_t, std::int32_t, std::uint32_t, float, double>;

inline TextBuffer text_buffer(std::string_view text) {
  TextBuffer buffer{};
  std::memcpy(buffer.data(), text.data(), text.size());
  return buffer;
}

}  // namespace gudgeon::testing_support
