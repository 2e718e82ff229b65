#include "web/double_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gudgeon {
namespace {

struct Decimal {
  std::string digits;  // significant digits, no leading or trailing zeros but a lone "0"
  int exponent = 0;    // of the first digit: value = 0.d1d2... * 10^(exponent + 1)
};

// `digits` (at least one, the first not zero) times 10^exponent as a double.
double read_back(const std::string& digits, int exponent) {
  const std::string text =
      digits + "e" + std::to_string(exponent - static_cast<int>(digits.size()) + 1);
  return std::strtod(text.c_str(), nullptr);
}

// The value's decimal in `precision` significant digits, correctly rounded.
Decimal rounded(double value, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
  Decimal d;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9')
      d.digits += *p;
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

// One unit in the last digit up or down; the exponent moves when the digits carry over.
Decimal step(Decimal d, int direction) {
  std::string& s = d.digits;
  int i = static_cast<int>(s.size()) - 1;
  if (direction > 0) {
    while (i >= 0 && s[static_cast<std::size_t>(i)] == '9')
      s[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      s.insert(s.begin(), '1');
      s.pop_back();
      ++d.exponent;
    } else {
      ++s[static_cast<std::size_t>(i)];
    }
  } else {
    while (i >= 0 && s[static_cast<std::size_t>(i)] == '0')
      s[static_cast<std::size_t>(i--)] = '9';
    if (i < 0)
      return Decimal{};  // below the first digit: no such decimal of this length
    --s[static_cast<std::size_t>(i)];
    if (s[0] == '0') {
      if (s.size() == 1)
        return Decimal{};
      s.erase(s.begin());
      s.push_back('9');
      --d.exponent;
    }
  }
  return d;
}

Decimal shortest(double value) {
  for (int precision = 1; precision <= 17; ++precision) {
    const Decimal nearest = rounded(value, precision);
    if (read_back(nearest.digits, nearest.exponent) == value)
      return nearest;
    // Beside a power of two the gap below is half the gap above: a neighbour of the
    // nearest may still read back when the nearest does not.
    for (const int direction : {1, -1}) {
      const Decimal other = step(nearest, direction);
      if (!other.digits.empty() && read_back(other.digits, other.exponent) == value)
        return other;
    }
  }
  return rounded(value, 17);
}

std::string fixed_form(const Decimal& d, double magnitude) {
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0)
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  if (d.exponent >= count - 1) {
    // A whole number is written as printf's %f writes it: every digit of the exact value,
    // not the shortest digits padded with zeros.
    char text[320];
    std::snprintf(text, sizeof text, "%.0f", magnitude);
    return text;
  }
  return d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
         d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
}

std::string exponent_form(const Decimal& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1)
    text += "." + d.digits.substr(1);
  const int e = std::abs(d.exponent);
  text += d.exponent < 0 ? "e-" : "e+";
  if (e < 10)
    text += '0';
  return text + std::to_string(e);
}

// Whether the characters from `p` spell `word`, in any case.
bool spells(const char* p, const char* last, const char* word) {
  for (; *word != '\0'; ++p, ++word) {
    if (p == last || std::tolower(static_cast<unsigned char>(*p)) != *word)
      return false;
  }
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the longest prefix that is a number of the general format; `first` if none.
const char* number_end(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-')
    ++p;
  if (spells(p, last, "inf"))
    return spells(p, last, "infinity") ? p + 8 : p + 3;
  if (spells(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'))
        ++q;
      if (q != last && *q == ')')
        return q + 1;
    }
    return p;
  }
  const char* digits_start = p;
  while (p != last && is_digit(*p))
    ++p;
  bool any_digit = p != digits_start;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && is_digit(*p))
      ++p;
    any_digit = any_digit || p != fraction;
  }
  if (!any_digit)
    return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-'))
      ++q;
    if (q != last && is_digit(*q)) {
      while (q != last && is_digit(*q))
        ++q;
      p = q;
    }
  }
  return p;
}

}  // namespace

ParseResult general_from_chars(const char* first, const char* last, double& value) {
  const char* end = number_end(first, last);
  if (end == first)
    return {first, std::errc::invalid_argument};
  const std::string text(first, end);
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  // Too large is infinite, too small is zero or subnormal and inexact: both out of range,
  // as the native libraries report them.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0))
    return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc{}};
}

ShortestResult shortest_to_chars(char* first, char* last, double value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    const double magnitude = std::fabs(value);
    Decimal d = shortest(magnitude);
    while (d.digits.size() > 1 && d.digits.back() == '0')
      d.digits.pop_back();
    const std::string fixed = fixed_form(d, magnitude);
    const std::string exponent = exponent_form(d);
    text = (value < 0 ? "-" : "") + (fixed.size() <= exponent.size() ? fixed : exponent);
  }
  if (text.size() > static_cast<std::size_t>(last - first))
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

}  // namespace gudgeon
