// 128-bit unsigned integers for the software extended type: the exact product of two
// 64-bit significands and the shifts and sums that align and round them. Uses the
// compiler's unsigned __int128 for the product where it has one; the portable product is
// always built so that it can be checked against the native one.
#pragma once

#include <bit>
#include <cstdint>

namespace gudgeon {

struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  friend constexpr bool operator==(Wide, Wide) = default;
};

constexpr bool operator<(Wide a, Wide b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

constexpr Wide operator+(Wide a, Wide b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1u : 0u), low};
}

constexpr Wide operator-(Wide a, Wide b) {
  return {a.high - b.high - (a.low < b.low ? 1u : 0u), a.low - b.low};
}

constexpr int count_leading_zeros(Wide a) {
  return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

// a << count, for count in [0, 127].
constexpr Wide shift_left(Wide a, int count) {
  if (count == 0)
    return a;
  if (count >= 64)
    return {a.low << (count - 64), 0};
  return {(a.high << count) | (a.low >> (64 - count)), a.low << count};
}

// a >> count with every bit shifted out folded into the lowest bit ("sticky"), so that
// rounding later still sees that the value was above the truncated one. Any count >= 0.
constexpr Wide shift_right_sticky(Wide a, int count) {
  if (count == 0)
    return a;
  const bool nonzero = a.high != 0 || a.low != 0;
  if (count >= 128)
    return {0, nonzero ? 1u : 0u};
  Wide shifted;
  Wide lost;
  if (count >= 64) {
    shifted = {0, count == 64 ? a.high : a.high >> (count - 64)};
    lost = {count == 64 ? 0 : a.high << (128 - count), a.low};
  } else {
    shifted = {a.high >> count, (a.low >> count) | (a.high << (64 - count))};
    lost = {0, a.low << (64 - count)};
  }
  if (lost.high != 0 || lost.low != 0)
    shifted.low |= 1;
  return shifted;
}

// The exact product from four 32-bit partial products.
constexpr Wide multiply_portable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xffff'ffffu;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & 0xffff'ffffu;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  const std::uint64_t high_high = a_high * b_high;
  // The middle column cannot overflow: three 32-bit quantities.
  const std::uint64_t middle =
      (low_low >> 32) + (low_high & 0xffff'ffffu) + (high_low & 0xffff'ffffu);
  return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & 0xffff'ffffu)};
}

constexpr Wide multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return multiply_portable(a, b);
#endif
}

struct Quotient {
  Wide quotient;
  std::uint64_t remainder;
};

// n / d (d nonzero) one bit at a time: the fallback where the compiler has no 128-bit
// division, and the check on the native one.
constexpr Quotient divide_portable(Wide n, std::uint64_t d) {
  Wide q;
  std::uint64_t r = 0;
  for (int i = 127; i >= 0; --i) {
    const std::uint64_t bit = i >= 64 ? (n.high >> (i - 64)) & 1 : (n.low >> i) & 1;
    // r < d before the shift, so 2r + bit < 2d: one subtraction brings it back below d,
    // and the bit shifted out of r's top says the value is past 2^64.
    const bool carry = (r >> 63) != 0;
    r = (r << 1) | bit;
    const bool subtract = carry || r >= d;
    if (subtract)
      r -= d;
    if (subtract)
      q = i >= 64 ? Wide{q.high | (std::uint64_t{1} << (i - 64)), q.low}
                  : Wide{q.high, q.low | (std::uint64_t{1} << i)};
  }
  return {q, r};
}

constexpr Quotient divide(Wide n, std::uint64_t d) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 wide = (static_cast<unsigned __int128>(n.high) << 64) | n.low;
  const unsigned __int128 q = wide / d;
  return {{static_cast<std::uint64_t>(q >> 64), static_cast<std::uint64_t>(q)},
          static_cast<std::uint64_t>(wide - q * d)};
#else
  return divide_portable(n, d);
#endif
}

// floor(sqrt(n)) and n minus its square, for n of at most 128 bits: digit by digit, two
// bits of n for each bit of the root; no division, the same on every machine.
struct Root {
  std::uint64_t root;
  Wide remainder;  // at most 2 root, so up to 65 bits
};

constexpr Root square_root(Wide n) {
  Wide remainder;
  Wide root;  // below 2^64, kept wide for the trial 4 root + 1
  for (int i = 63; i >= 0; --i) {
    // Bring down the next two bits of n.
    const int shift = 2 * i;
    const std::uint64_t pair = shift >= 64 ? (n.high >> (shift - 64)) & 3 : (n.low >> shift) & 3;
    remainder = shift_left(remainder, 2) + Wide{0, pair};
    const Wide trial = shift_left(root, 2) + Wide{0, 1};
    root = shift_left(root, 1);
    if (!(remainder < trial)) {
      remainder = remainder - trial;
      root = root + Wide{0, 1};
    }
  }
  return {root.low, remainder};
}

}  // namespace gudgeon
