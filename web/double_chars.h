// Doubles to and from text as C++17's <charconv> does, for a library without its
// floating-point overloads (libc++ 13 in Debian's emcc); built and checked against the
// native library's everywhere.
#pragma once

#include <system_error>

namespace gudgeon {

struct ShortestResult {
  char* end;
  std::errc error;
};

// As to_chars(first, last, value): the fewest significant digits that read back as the
// same double (the nearest such when there are several), in fixed or exponent form,
// whichever is shorter (fixed on a tie); the CSV's own formatter, with the library's bounds.
ShortestResult shortest_to_chars(char* first, char* last, double value);

struct ParseResult {
  const char* end;
  std::errc error;
};

// As from_chars(first, last, value) with the general format: an optional '-', digits with
// an optional point, an optional exponent, or inf, infinity, nan, nan(...) in any case.
// Out of range (too large or too small for a double) leaves `value` as it was.
ParseResult general_from_chars(const char* first, const char* last, double& value);

}  // namespace gudgeon
