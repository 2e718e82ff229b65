// Numbers the user types, on the command line and at the prompts, judged by one rule: the
// text is wholly one finite number (an optional sign, digits, a point, an exponent), in
// any locale; and, for one that is not, the line that tells the user why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gudgeon {

// The number `text` is, or nullopt. Nothing may surround it, not even white space. One too
// small for a double is the zero it rounds to, as the C library reads it; one too large,
// an infinity or a NaN is refused.
[[nodiscard]] std::optional<double> parse_finite_number(std::string_view text);

// `text` without the white space around it.
[[nodiscard]] std::string_view trimmed(std::string_view text);

// Why `text`, refused by parse_finite_number, is not an answer: one line without its line
// end, quoting it (control characters as \xNN), such as
// `not a number: "2,4" (use a point for decimals)`.
[[nodiscard]] std::string number_refusal(std::string_view text);

}  // namespace gudgeon
