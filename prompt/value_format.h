// Every printf-family conversion of the prompt routines runs here. A caller's format is
// handed to the C library only after check_format accepted it for the argument actually
// passed, so no conversion text can reach undefined behaviour; results of any length
// come back whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gudgeon {

enum class ArgumentType { integer, text, floating };

// One "%" directive. The caller's length modifier is not kept: the directive is rebuilt
// with the modifier that matches what format_* passes.
struct Conversion {
  std::string flags;   // any of "-+ #0"
  int width = -1;      // -1: none given
  int precision = -1;  // -1: none given; "." alone means 0
  char letter = '\0';
};

// A format with exactly one conversion; `before` and `after` are the literal texts around
// it with every "%%" already turned into "%".
struct CheckedFormat {
  ArgumentType type = ArgumentType::integer;
  std::string before;
  Conversion conversion;
  std::string after;
};

// Widths and precisions beyond this are refused: no console line shows them, and the
// bound keeps every result far below the size the C library can report.
inline constexpr int max_field = 999;

// Accepts `format` when it holds exactly one conversion besides "%%", with flags, a digit
// width and a digit precision (no "*"), any length modifier, and a letter that agrees
// with `type`: integers d i u o x X c, text s, floating e E f F g G a A. Flags and
// precisions that the C library leaves undefined for the letter ("%#d", "%05s", "%.2c")
// are refused too.
[[nodiscard]] std::optional<CheckedFormat> check_format(std::string_view format, ArgumentType type);

// An integer as the conversion sees it: `bits` holds a value of `width_bits` (16 or 32)
// bits, and the conversion letter alone decides whether they read as signed. Design
// decision: so "%x" of a 16-bit -1 is "ffff" and "%d" of a 16-bit 65535 is "-1", whatever
// the host's int, and no argument ever mismatches its conversion.
struct IntegerArgument {
  std::uint32_t bits = 0;
  int width_bits = 16;
};

[[nodiscard]] std::string format_integer(const CheckedFormat& format, IntegerArgument argument);
[[nodiscard]] std::string format_text(const CheckedFormat& format, std::string_view text);
[[nodiscard]] std::string format_floating(const CheckedFormat& format, double value);

// `value` printed with "%.<precision><letter>"; letter is one of e E f F g G.
[[nodiscard]] std::string format_with_precision(char letter, int precision, double value);

}  // namespace gudgeon
