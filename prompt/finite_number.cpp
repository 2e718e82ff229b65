#include "prompt/finite_number.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace gudgeon {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Reading { not_a_number, out_of_range, not_finite, finite };

// What the whole of `text` reads as, the sign rules of parse_finite_number included.
Reading reading_of(std::string_view text) {
  if (text.starts_with('+') && !text.substr(1).starts_with('-'))
    text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size())
    return Reading::not_a_number;
  if (error == std::errc::result_out_of_range)
    return Reading::out_of_range;
  if (error != std::errc{})
    return Reading::not_a_number;
  return std::isfinite(value) ? Reading::finite : Reading::not_finite;
}

std::string quoted(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Typed control characters must not move the cursor or change the terminal's state.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the whole part is written in groups of three digits parted by commas, as the
// brackets show a default of 1234.5: "1,234.5". The number itself is not checked here.
bool grouped_in_thousands(std::string_view text) {
  std::size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
  const std::size_t first = at;
  while (at < text.size() && is_digit(text[at]))
    ++at;
  if (at == first || at - first > 3 || at >= text.size() || text[at] != ',')
    return false;
  while (at < text.size() && text[at] == ',') {
    if (text.size() - at < 4)  // the comma and three digits
      return false;
    for (std::size_t digit = at + 1; digit <= at + 3; ++digit) {
      if (!is_digit(text[digit]))
        return false;
    }
    at += 4;
  }
  return at == text.size() || !is_digit(text[at]);
}

std::string without(std::string_view text, char dropped) {
  std::string kept;
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [dropped](char c) { return c != dropped; });
  return kept;
}

}  // namespace

std::optional<double> parse_finite_number(std::string_view text) {
  // from_chars takes no '+' of its own; one is allowed, but not before another sign.
  if (text.starts_with('+') && !text.substr(1).starts_with('-'))
    text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size())
    return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too small for a double is a finite number all the same: take the zero it rounds
    // to. strtod tells it from too large; in the C locale, whatever the environment's.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string terminated(text);
    value = strtod_l(terminated.c_str(), nullptr, c_locale);
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  if (!std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string number_refusal(std::string_view text) {
  const std::string shown = quoted(text);
  switch (reading_of(text)) {
    case Reading::out_of_range:
      // Only the too large are refused; the too small are taken as zero.
      return "not a finite number: " + shown + " (too large)";
    case Reading::not_finite:
      return "not a finite number: " + shown;
    case Reading::finite:
    case Reading::not_a_number:
      break;
  }
  std::string decimal(text);
  std::replace(decimal.begin(), decimal.end(), ',', '.');
  if (std::count(text.begin(), text.end(), ',') == 1 && text.find('.') == std::string::npos &&
      parse_finite_number(decimal))
    return "not a number: " + shown + " (use a point for decimals)";
  if (grouped_in_thousands(text) && parse_finite_number(without(text, ',')))
    return "not a number: " + shown + " (leave out the thousands separators)";
  return "not a number: " + shown;
}

}  // namespace gudgeon
