#include "prompt/vin.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "prompt/cf.h"
#include "prompt/finite_number.h"
#include "prompt/value_conversion.h"
#include "prompt/vpr.h"

namespace gudgeon {
namespace {

// The whole line is consumed, so what lies beyond the limit cannot answer the next
// prompt, but only its first characters are kept: the rest is skipped as it arrives, so a
// line of any length costs no more memory than a short one. End of input counts as an
// empty line.
struct Line {
  std::string kept;
  bool cut = false;  // characters beyond the limit were dropped
};

Line read_whole_line(std::istream& in, std::ostream& out) {
  out.flush();
  std::array<char, input_line_limit + 1> kept{};
  in.get(kept.data(), static_cast<std::streamsize>(kept.size()), '\n');
  // gcount, not the terminator: NUL bytes typed in the line are part of it.
  Line line{std::string(kept.data(), static_cast<std::size_t>(in.gcount()))};
  if (in.fail() && !in.eof()) {
    in.clear();  // an empty line: nothing taken before its end
  }
  // More of the line follows what was kept: neither its end nor the end of input is next.
  line.cut = line.kept.size() == input_line_limit &&
             !std::istream::traits_type::eq_int_type(in.peek(), '\n') && !in.eof();
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return line;
}

std::string read_line(std::istream& in, std::ostream& out) {
  return read_whole_line(in, out).kept;
}

template <typename Value>
Value converted_default(double default_value) {
  if constexpr (std::is_same_v<Value, double>) {
    return default_value;
  } else if constexpr (std::is_same_v<Value, float>) {
    return nearest_float(default_value);
  } else {
    return from_low_bits<Value>(low_bits_toward_zero(default_value, 8 * sizeof(Value)));
  }
}

// What the kind's input conversion makes of the line; nullopt when it yields nothing.
template <typename Value>
std::optional<Value> converted_line(const std::string& line) {
  if constexpr (std::is_same_v<Value, char>) {
    // "%c" takes the first character as it is, white space included.
    if (line.empty()) {
      return std::nullopt;
    }
    return line.front();
  } else if constexpr (std::is_same_v<Value, double>) {
    return scan_double(line);
  } else if constexpr (std::is_same_v<Value, float>) {
    return scan_float(line);
  } else {
    // Integers are read by the rules of "%d" and "%u" but with a defined
    // result out of range: wrapped to 16 or 32 bits, the 8-bit kinds then keep the low 8.
    const std::optional<std::uint32_t> bits = scan_integer(line);
    if (!bits) {
      return std::nullopt;
    }
    return from_low_bits<Value>(*bits);
  }
}

void ask_text(std::istream& in, std::ostream& out, TextBuffer& text) {
  out << text_of(text) << "] ? ";
  const std::string line = read_line(in, out);
  if (!line.empty()) {
    const auto end = std::copy(line.begin(), line.end(), text.begin());
    *end = '\0';
  }
}

}  // namespace

void vin(std::istream& in, std::ostream& out, std::string_view label, ValueRef destination,
         std::string_view conversion, double default_value, std::string_view unit) {
  out << label << " [";
  // A unit of any length is shown whole.
  std::string tail;
  if (!unit.empty()) {
    tail += ' ';
    tail += unit;
  }
  tail += "] ? ";
  const std::int8_t kind = cf(out, conversion);
  if (kind < 0) {
    out << "VIN ERROR\n";
    return;
  }
  assert(refers_to_kind(destination, kind));
  std::visit(
      [&](auto* variable) {
        using Value = std::remove_pointer_t<decltype(variable)>;
        if constexpr (std::is_same_v<Value, TextBuffer>) {
          ask_text(in, out, *variable);
        } else {
          // The value shown in the brackets is the very value an unconverted line stores.
          const Value shown = converted_default<Value>(default_value);
          vpr(out, "", &shown, conversion);
          out << tail;
          *variable = converted_line<Value>(read_line(in, out)).value_or(shown);
        }
      },
      destination);
}

void vin_number(std::istream& in, std::ostream& out, std::ostream& refusals, std::string_view label,
                double& destination, double default_value, std::string_view unit) {
  for (;;) {
    out << label << " [";
    vpr(out, "", &default_value, "lf");
    out << (unit.empty() ? "" : " ") << unit << "] ? ";
    const Line line = read_whole_line(in, out);
    const std::string_view answer = trimmed(line.kept);
    // A cut answer is not the number typed, even where its first characters read as one.
    if (line.cut) {
      refusals << "too long: an answer has at most " << input_line_limit << " characters\n";
    } else if (answer.empty()) {
      destination = default_value;
      return;
    } else if (const std::optional<double> number = parse_finite_number(answer)) {
      destination = *number;
      return;
    } else {
      refusals << number_refusal(answer) << '\n';
    }
    // Said before the question comes again, wherever the two streams go.
    refusals.flush();
  }
}

}  // namespace gudgeon
