// Numbers brought into the caller's kind: the double default truncated toward zero and cut
// to the kind's low bits, typed integers read by the decimal rules of the formatted-input
// conversions and wrapped, typed floating text read by the C library, and the nearest
// float of a double. Every input, however large, malformed or non-finite, has a defined result.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace gudgeon {

// The low `bits` (8, 16 or 32) of `value` truncated toward zero, in two's complement.
// NaN and the infinities give 0; huge values are reduced exactly, never converted out of range.
[[nodiscard]] std::uint32_t low_bits_toward_zero(double value, int bits);

// An integer as "%d" or "%u" reads it: optional leading white space, an optional sign, at
// least one decimal digit; what follows is ignored. The result wraps modulo 2^32 in two's
// complement ("%u" negates a leading minus, as strtoul does); nullopt when no digit starts it.
[[nodiscard]] std::optional<std::uint32_t> scan_integer(std::string_view text);

// A floating number as "%lf" and "%f" read it, with the C library's own conversion; nullopt
// when the text does not start with one. Out-of-range text gives an infinity or an underflow.
[[nodiscard]] std::optional<double> scan_double(std::string_view text);
[[nodiscard]] std::optional<float> scan_float(std::string_view text);

// The float nearest to `value`, ties to even, beyond the largest float an infinity.
[[nodiscard]] float nearest_float(double value);

// The value of T whose two's-complement bit pattern is the low bits of `bits`.
template <typename T>
[[nodiscard]] constexpr T from_low_bits(std::uint64_t bits) {
  static_assert(std::is_integral_v<T>);
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

}  // namespace gudgeon
