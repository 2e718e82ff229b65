#include "prompt/vpr.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "prompt/cf.h"
#include "prompt/number_style.h"
#include "prompt/precision_needed.h"
#include "prompt/value_format.h"

namespace gudgeon {
namespace {

bool contains(std::string_view text, char c) {
  return text.find(c) != std::string_view::npos;
}

// Integer and text kinds use the caller's format, or "%" before the conversion, so
// that "5d" keeps its width of 5.
std::string whole_format(std::string_view conversion) {
  std::string format;
  if (!contains(conversion, '%'))
    format = '%';
  format += conversion;
  return format;
}

template <typename Integer>
IntegerArgument integer_argument(Integer value) {
  if constexpr (sizeof(Integer) == 4) {
    return {static_cast<std::uint32_t>(value), 32};
  } else {
    // 8-bit values widen by their kind's sign; the character kind reads as signed even
    // where the host's char is unsigned.
    using Signed = std::conditional_t<std::is_same_v<Integer, char>, std::int8_t, Integer>;
    return {static_cast<std::uint16_t>(static_cast<Signed>(value)), 16};
  }
}

template <typename Floating>
std::optional<std::string> floating_text(Floating value, std::string_view conversion) {
  std::string text;
  std::string tail;
  if (contains(conversion, '%')) {
    const std::optional<CheckedFormat> format = check_format(conversion, ArgumentType::floating);
    if (!format) {
      return std::nullopt;
    }
    text = format_floating(*format, value);
    // In the engineering form of a caller's own format, the text after
    // its conversion follows the exponent ("%.2le kg" gives "2.4 E0 kg"); the text before
    // it goes, like its width and flags.
    tail = format->after;
  } else {
    const std::size_t letter_at = conversion_letter_position(conversion);
    if (letter_at == std::string_view::npos) {
      return std::nullopt;  // only a reference of the wrong kind comes here
    }
    // Whatever stands before the letter (a width, a precision, l, h) gives way to the
    // precision the value needs; the text after it is kept. The format is never built as
    // text, so a suffix of any length is safe.
    tail = conversion.substr(letter_at + 1);
    text =
        format_with_precision(conversion[letter_at], precision_needed(value, conversion), value) +
        tail;
  }
  // Infinities and NaN keep their conventional text, even when a suffix
  // holds an "e"; they have no power of ten.
  if (has_exponent(text) && std::isfinite(value)) {
    text = engineering_form(value, tail);
  }
  return text;
}

// nullopt when the format cannot be handed to the C library for this value.
std::optional<std::string> value_text(ConstValueRef value, std::string_view conversion) {
  return std::visit(
      [conversion](const auto* pointer) -> std::optional<std::string> {
        using Value = std::remove_cv_t<std::remove_pointer_t<decltype(pointer)>>;
        if constexpr (std::is_same_v<Value, TextBuffer>) {
          const std::optional<CheckedFormat> format =
              check_format(whole_format(conversion), ArgumentType::text);
          if (!format) {
            return std::nullopt;
          }
          return format_text(*format, text_of(*pointer));
        } else if constexpr (std::is_floating_point_v<Value>) {
          return floating_text(*pointer, conversion);
        } else {
          const std::optional<CheckedFormat> format =
              check_format(whole_format(conversion), ArgumentType::integer);
          if (!format) {
            return std::nullopt;
          }
          return format_integer(*format, integer_argument(*pointer));
        }
      },
      value);
}

}  // namespace

void vpr(std::ostream& out, std::string_view label, ConstValueRef value,
         std::string_view conversion) {
  const std::int8_t kind = cf(out, conversion);
  if (kind < 0) {
    out << "vpr ERROR\n";
    return;
  }
  assert(refers_to_kind(value, kind));
  // A format that the C library could not be given safely (a second
  // conversion, "*", "%n", a letter of another kind, as "lf cm" for a character) is as
  // unusable as a conversion that cf refuses.
  std::optional<std::string> text = value_text(value, conversion);
  if (!text) {
    out << "vpr ERROR\n";
    return;
  }
  // The character, the text and the 8-bit integers are shown exactly as formatted.
  if (value.index() >= static_cast<std::size_t>(kind_int16)) {
    group_digits(*text);
  }
  if (!label.empty()) {
    out << label << " = ";
  }
  out << *text;
  if (contains(conversion, '\n') && !contains(*text, '\n')) {
    out << '\n';
  }
}

}  // namespace gudgeon
