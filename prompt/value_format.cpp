/*
 * Checks a printf-style format against the kind of value it will print, then prints values with
 * it. check_format splits the format into literal text, one conversion and more literal text; the
 * resulting CheckedFormat goes to the format function for the same argument type, which asserts
 * the match. The caller's format string itself is not handed to snprintf: directive rebuilds the
 * conversion from its parsed parts, with a length modifier that suits the argument really passed.
 * format_with_precision needs no checked format and builds its own from a letter and a precision.
 */
#include "prompt/value_format.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace gudgeon {
namespace {

constexpr std::string_view flag_characters = "-+ #0";
// The C library defines "#" and "0" only for these letters, and a precision for all but c.
constexpr std::string_view alternate_form_letters = "oxXaAeEfFgG";
constexpr std::string_view zero_padding_letters = "diouxXaAeEfFgG";

bool is_one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view letters_for(ArgumentType type) {
  switch (type) {
    case ArgumentType::integer:
      return "diuoxXc";
    case ArgumentType::text:
      return "s";
    case ArgumentType::floating:
      return "eEfFgGaA";
  }
  // Reached only by a value outside the enumerators; the empty set then matches no letter and the
  // conversion is refused.
  return "";
}

// The run of digits at `position`, which moves past it; nullopt beyond max_field.
std::optional<int> read_number(std::string_view text, std::size_t& position) {
  // With no digit at `position` the result is 0, not nullopt. read_conversion relies on this for
  // "%.f", where a bare point means precision 0.
  int number = 0;
  for (; position < text.size() && is_digit(text[position]); ++position) {
    number = number * 10 + (text[position] - '0');
    // Testing after each digit stops a long run of digits before `number` can grow out of range.
    if (number > max_field) {
      return std::nullopt;
    }
  }
  return number;
}

// The directive whose "%" stands at `position`; on success `position` moves past it.
std::optional<Conversion> read_conversion(std::string_view format, std::size_t& position,
                                          ArgumentType type) {
  Conversion conversion;
  // Parsing moves a copy, so a refusal leaves the caller's position where it was.
  std::size_t at = position + 1;
  // Flags come before the width, so in "%08d" the 0 is a flag and the width is 8. A "*" is neither
  // flag nor digit and ends up refused as a conversion letter.
  for (; at < format.size() && is_one_of(format[at], flag_characters); ++at) {
    conversion.flags.push_back(format[at]);
  }
  if (at < format.size() && is_digit(format[at])) {
    const std::optional<int> width = read_number(format, at);
    if (!width) {
      return std::nullopt;
    }
    conversion.width = *width;
  }
  if (at < format.size() && format[at] == '.') {
    ++at;
    const std::optional<int> precision = read_number(format, at);
    if (!precision) {
      return std::nullopt;
    }
    conversion.precision = *precision;
  }
  // The two-letter modifiers must be tried first: otherwise "%hhd" would lose one "h" and be
  // refused at the other. The modifier is skipped and not stored, since directive is given its
  // own.
  for (std::string_view modifier : {"hh", "ll", "h", "l", "L", "j", "z", "t"}) {
    if (format.substr(at).starts_with(modifier)) {
      at += modifier.size();
      break;
    }
  }
  // Also refuses a format that ends too early, such as "%5" or "%l".
  if (at >= format.size() || !is_one_of(format[at], letters_for(type))) {
    return std::nullopt;
  }
  conversion.letter = format[at];
  const bool alternate = conversion.flags.find('#') != std::string::npos;
  const bool zero_padded = conversion.flags.find('0') != std::string::npos;
  // Combinations the C library leaves undefined are refused here, such as "%#d", "%05s" and
  // "%.3c".
  if ((alternate && !is_one_of(conversion.letter, alternate_form_letters)) ||
      (zero_padded && !is_one_of(conversion.letter, zero_padding_letters)) ||
      (conversion.precision >= 0 && conversion.letter == 'c')) {
    return std::nullopt;
  }
  position = at + 1;
  return conversion;
}

// The length modifier must match the type of the argument printed with the result. Flag "0", width
// 8, letter x and modifier "ll" give "%08llx"; a negative width or precision is left out.
std::string directive(const Conversion& conversion, std::string_view length_modifier) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
  std::string text = "%";
  text += conversion.flags;
  if (conversion.width >= 0) {
    text += std::to_string(conversion.width);
  }
  if (conversion.precision >= 0) {
    text += '.';
    text += std::to_string(conversion.precision);
  }
  text += length_modifier;
  text += conversion.letter;
  return text;
}

// The result is measured first and comes back whole, so neither a long
// value text nor a long format is ever cut or overflows a fixed buffer.
template <typename... Args>
std::string print_to_string(const std::string& format, Args... arguments) {
  // With a null buffer of size 0, snprintf writes nothing and returns the length the text would
  // have, without its terminator.
  const int length = std::snprintf(nullptr, 0, format.c_str(), arguments...);
  // Fields are bounded by max_field, so the C library has nothing to refuse.
  assert(length >= 0);
  if (length < 0) {
    return {};
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  // The extra byte in the size is the string's own terminator, which snprintf overwrites with
  // another zero.
  std::snprintf(text.data(), text.size() + 1, format.c_str(), arguments...);
  return text;
}

}  // namespace

std::optional<CheckedFormat> check_format(std::string_view format, ArgumentType type) {
  CheckedFormat checked;
  checked.type = type;
  bool converted = false;
  // Literal characters go to `before` until the conversion is read, then to `after`. For a
  // floating argument, "a%%b %5.2lf m" gives before "a%b ", width 5, precision 2, letter f and
  // after " m". "%%" can shrink to "%" because these parts are joined to the result and not
  // printed as formats.
  std::string* literal = &checked.before;
  for (std::size_t at = 0; at < format.size();) {
    if (format[at] != '%') {
      literal->push_back(format[at++]);
    } else if (format.substr(at).starts_with("%%")) {
      literal->push_back('%');
      at += 2;
    } else {
      // One value is passed, so a second conversion would have no argument; a format with no
      // conversion is refused below.
      if (converted) {
        return std::nullopt;
      }
      const std::optional<Conversion> conversion = read_conversion(format, at, type);
      if (!conversion) {
        return std::nullopt;
      }
      checked.conversion = *conversion;
      converted = true;
      literal = &checked.after;
    }
  }
  if (!converted) {
    return std::nullopt;
  }
  return checked;
}

std::string format_integer(const CheckedFormat& format, IntegerArgument argument) {
  assert(format.type == ArgumentType::integer);
  assert(argument.width_bits == 16 || argument.width_bits == 32);
  // For a 16-bit argument the upper half is dropped, so stray high bits cannot show in the
  // unsigned letters.
  const std::uint32_t bits = argument.width_bits == 16 ? argument.bits & 0xFFFFu : argument.bits;
  const char letter = format.conversion.letter;
  std::string body;
  if (letter == 'c') {
    body = print_to_string(directive(format.conversion, ""), static_cast<int>(bits & 0xFFu));
  } else if (letter == 'd' || letter == 'i') {
    // Going through the signed type of the argument's width restores the sign: 16-bit 0xFFFF
    // prints as -1 with d but as 65535 with u. Both widths are then widened to long long, so "ll"
    // fits either.
    const long long value = argument.width_bits == 16
                                ? static_cast<long long>(static_cast<std::int16_t>(bits))
                                : static_cast<long long>(static_cast<std::int32_t>(bits));
    body = print_to_string(directive(format.conversion, "ll"), value);
  } else {
    body =
        print_to_string(directive(format.conversion, "ll"), static_cast<unsigned long long>(bits));
  }
  std::string text = format.before + body + format.after;
  // The character code 0 ends the text there, as it ends any C text.
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string format_text(const CheckedFormat& format, std::string_view text) {
  assert(format.type == ArgumentType::text);
  // "%s" reads up to a zero byte, which a string_view need not have after its end; the copy
  // supplies it. A zero inside the text ends the output there.
  const std::string terminated(text);
  return format.before + print_to_string(directive(format.conversion, ""), terminated.c_str()) +
         format.after;
}

std::string format_floating(const CheckedFormat& format, double value) {
  assert(format.type == ArgumentType::floating);
  // The empty modifier is needed because the value is a double: an "L" kept from the caller's
  // format would make printf read a long double.
  return format.before + print_to_string(directive(format.conversion, ""), value) + format.after;
}

std::string format_with_precision(char letter, int precision, double value) {
  assert(is_one_of(letter, "eEfFgG"));
  assert(precision >= 0 && precision <= max_field);
  const std::string format = std::string("%.*") + letter;
  // The "*" takes the precision as an int argument ahead of the value, so the order matters:
  // letter f, precision 2 and 1.5 give "1.50".
  return print_to_string(format, precision, value);
}

}  // namespace gudgeon
