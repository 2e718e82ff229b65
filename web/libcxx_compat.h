// What the C++20 library of Debian's emcc (libc++ 13) does not have yet and these sources
// use, given to every file of the web build with -include. Each piece stands aside as soon
// as the library has its own.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <charconv>

#include "web/double_chars.h"
namespace std {
// libc++ 13 has the integer overloads only (a double would pick their deleted bool ones).
inline to_chars_result to_chars(char* first, char* last, double value) {
  const gudgeon::ShortestResult result = gudgeon::shortest_to_chars(first, last, value);
  return {result.end, result.error};
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const gudgeon::ParseResult result = gudgeon::general_from_chars(first, last, value);
  return {result.end, result.error};
}
}  // namespace std
#endif
