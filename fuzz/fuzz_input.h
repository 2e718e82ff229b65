// What the prompt fuzzers make of their bytes: a conversion text up to the first line end,
// then the rest (typed lines, or a value's bytes), and one variable of every kind so that
// each conversion gets a destination of its own kind, as the prompt family requires.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "prompt/value_ref.h"

namespace gudgeon::fuzz {

struct SplitInput {
  std::string_view conversion;
  std::string_view rest;
};

// No line end: the whole input is the conversion.
inline SplitInput split_input(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t end = all.find('\n');
  if (end == std::string_view::npos)
    return {all, {}};
  return {all.substr(0, end), all.substr(end + 1)};
}

// The first 8 bytes of `bytes` as a double's bit pattern (missing bytes are zero); they are
// taken off the front.
inline double take_double(std::string_view& bytes) {
  std::uint64_t bits = 0;
  const std::size_t count = bytes.size() < sizeof bits ? bytes.size() : sizeof bits;
  if (count > 0)  // an empty view may have no storage at all
    std::memcpy(&bits, bytes.data(), count);
  bytes.remove_prefix(count);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct AllKinds {
  char character = 0;
  TextBuffer text{};
  std::int8_t int8 = 0;
  std::uint8_t uint8 = 0;
  std::int16_t int16 = 0;
  std::uint16_t uint16 = 0;
  std::int32_t int32 = 0;
  std::uint32_t uint32 = 0;
  float single = 0;
  double real = 0;

  // Every kind's variable holds the low bytes of `bits`; the text holds `text_bytes`, cut to
  // the buffer and terminated.
  void fill(std::uint64_t bits, std::string_view text_bytes) {
    std::memcpy(&character, &bits, sizeof character);
    std::memcpy(&int8, &bits, sizeof int8);
    std::memcpy(&uint8, &bits, sizeof uint8);
    std::memcpy(&int16, &bits, sizeof int16);
    std::memcpy(&uint16, &bits, sizeof uint16);
    std::memcpy(&int32, &bits, sizeof int32);
    std::memcpy(&uint32, &bits, sizeof uint32);
    std::memcpy(&single, &bits, sizeof single);
    std::memcpy(&real, &bits, sizeof real);
    const std::size_t count =
        text_bytes.size() < text.size() - 1 ? text_bytes.size() : text.size() - 1;
    if (count > 0)
      std::memcpy(text.data(), text_bytes.data(), count);
    text[count] = '\0';
  }

  // The variable of kind `kind` (0 to 9).
  ValueRef of_kind(std::int8_t kind) {
    switch (kind) {
      case kind_character:
        return &character;
      case kind_text:
        return &text;
      case kind_int8:
        return &int8;
      case kind_uint8:
        return &uint8;
      case kind_int16:
        return &int16;
      case kind_uint16:
        return &uint16;
      case kind_int32:
        return &int32;
      case kind_uint32:
        return &uint32;
      case kind_float:
        return &single;
      default:
        return &real;
    }
  }
};

// A broken promise of the code under test: named on stderr, then a crash that libFuzzer
// keeps as an artifact.
inline void require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "fuzz: broken: %s\n", promise);
    std::abort();
  }
}

}  // namespace gudgeon::fuzz
