#include "prompt/cf.h"

#include <ostream>

namespace gudgeon {
namespace {

constexpr std::string_view floating_letters = "eEfFgG";

bool contains_any(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

}  // namespace

std::int8_t conversion_kind(std::string_view conversion) {
  if (contains_any(conversion, "c")) {
    return kind_character;
  }
  if (contains_any(conversion, "s")) {
    return kind_text;
  }
  // Each later test overrides the earlier ones: "du" is unsigned, "dg" floating.
  int code = -1;
  if (contains_any(conversion, "di")) {
    code = kind_int16;
  }
  if (contains_any(conversion, "u")) {
    code = kind_uint16;
  }
  if (contains_any(conversion, floating_letters)) {
    code = kind_float;
  }
  if (contains_any(conversion, "h")) {
    code -= 2;
  }
  if (contains_any(conversion, "lL")) {
    // "l" widens a float by one step to double but an integer by two, 16 to 32 bits;
    // alone it turns -1 into 1, a text.
    code += code == kind_float ? 1 : 2;
  }
  return static_cast<std::int8_t>(code);
}

std::int8_t cf(std::ostream& out, std::string_view conversion) {
  const std::int8_t kind = conversion_kind(conversion);
  if (kind < 0) {
    out << "cf ERROR\n";
  }
  return kind;
}

std::size_t conversion_letter_position(std::string_view conversion) {
  return conversion.find_first_of(floating_letters);
}

}  // namespace gudgeon
