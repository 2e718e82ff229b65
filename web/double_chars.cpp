/*
 * Reads and writes doubles as text within a caller's character range. Parsing first measures the
 * longest valid prefix by hand, then gives exactly that prefix to strtod, so the grammar is
 * decided here and strtod only computes the value. Writing formats into a local buffer and copies
 * the text out only when all of it fits.
 */
#include "web/double_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kinematics/shortest_chars.h"

namespace gudgeon {
namespace {

// Prefix match ignoring case; `word` must be in lower case, since only the input is folded.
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
    // An unclosed parenthesis is left out: "nan(ab" ends after "nan".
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
  // A lone "-" or "." has no digit, so nothing is consumed, not even the sign.
  if (!any_digit)
    return first;
  if (p != last && (*p == 'e' || *p == 'E')) {
    // `q` looks ahead so that an exponent without digits is left out: "1e+" ends after "1".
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
  // strtod needs a terminating null, which the caller's range need not have.
  const std::string text(first, end);
  // strtod sets errno on a range error but does not clear it on success.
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
  char text[shortest_chars_room];
  const char* const end = write_shortest(text, value);
  const auto length = static_cast<std::size_t>(end - text);
  if (length > static_cast<std::size_t>(last - first))
    return {last, std::errc::value_too_large};
  std::memcpy(first, text, length);
  return {first + length, std::errc{}};
}

}  // namespace gudgeon
