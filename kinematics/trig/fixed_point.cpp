/*
 * Unsigned fixed-point arithmetic on vectors of 32-bit words, lowest word first, with the last
 * word as the integer part and the rest as fraction. from_double brings a magnitude in exactly,
 * the operations work word by word with a running carry, and round_to_double or bits_below takes
 * the result out. Two-operand functions index both by one length, so operands must have equal
 * sizes; a result too large for the integer word is caught only by the asserts.
 */
#include "kinematics/trig/fixed_point.h"

#include <cassert>
#include <cmath>

namespace gudgeon::trig_detail {

// Three words give 64 fraction bits, so bit 64 is worth 1.
int fraction_bits(const Words& a) {
  return 32 * (static_cast<int>(a.size()) - 1);
}

Words integer(int words, std::uint32_t value) {
  Words a(static_cast<std::size_t>(words), 0);
  a.back() = value;
  return a;
}

bool is_zero(const Words& a) {
  for (const std::uint32_t w : a)
    if (w != 0)
      return false;
  return true;
}

bool bit(const Words& a, int i) {
  // Places outside the number read as 0, which lets the 53-place windows of round_to_double and
  // bits_below run past bit 0.
  if (i < 0 || i >= 32 * static_cast<int>(a.size()))
    return false;
  return (a[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1u;
}

void set_bit(Words& a, int i) {
  a[static_cast<std::size_t>(i / 32)] |= std::uint32_t{1} << (i % 32);
}

int top_bit(const Words& a) {
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != 0)
      for (int b = 31; b >= 0; --b)
        if ((a[i] >> b) & 1u)
          return 32 * static_cast<int>(i) + b;
  return -1;
}

bool less(const Words& a, const Words& b) {
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i])
      return a[i] < b[i];
  return false;
}

void add_to(Words& a, const Words& b) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    carry += std::uint64_t{a[i]} + b[i];
    a[i] = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  assert(carry == 0);
}

// a >= b.
void subtract_from(Words& a, const Words& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A negative d is at least -2^32, so adding 2^32 back fits it into one word.
    std::int64_t d = std::int64_t{a[i]} - b[i] - borrow;
    borrow = d < 0;
    a[i] = static_cast<std::uint32_t>(d + (borrow << 32));
  }
  assert(borrow == 0);
}

void multiply_small(Words& a, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (std::uint32_t& w : a) {
    carry += std::uint64_t{w} * m;
    w = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
  assert(carry == 0);
}

// Truncates: less than one unit low.
void divide_small(Words& a, std::uint32_t d) {
  std::uint64_t rest = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    // The remainder stays below d, so each quotient fits in 32 bits; d must not be zero.
    rest = (rest << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(rest / d);
    rest %= d;
  }
}

// Truncates: less than one unit low.
Words multiply(const Words& a, const Words& b) {
  const std::size_t n = a.size();
  std::vector<std::uint64_t> full(2 * n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < n; ++j) {
      // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1, so this never overflows.
      carry += full[i + j] + std::uint64_t{a[i]} * b[j];
      full[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    full[i + n] = carry;
  }
  Words product(n);
  // The full product has 2(n - 1) fraction words; dropping the lowest n - 1 restores the format.
  for (std::size_t i = 0; i < n; ++i)
    product[i] = static_cast<std::uint32_t>(full[i + n - 1]);
  assert(full[2 * n - 1] == 0);
  return product;
}

// Needs a < modulus on entry: then 2a < 2 modulus, and one subtraction is enough.
void double_modulo(Words& a, const Words& modulus) {
  add_to(a, a);
  if (!less(a, modulus))
    subtract_from(a, modulus);
}

// For 1.0, frexp gives 0.5 and e = 1, hence m = 2^52 and exponent -52.
Significand decompose(double x) {
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);
  return {static_cast<std::uint64_t>(std::ldexp(f, 53)), e - 53};
}

// |x| exactly; its lowest bit must lie within the fraction bits.
Words from_double(double x, int words) {
  Words a(static_cast<std::size_t>(words), 0);
  if (x == 0.0)
    return a;
  const Significand s = decompose(x);
  const int offset = fraction_bits(a) + s.exponent;
  assert(offset >= 0 && offset + 53 <= 32 * words);
  for (int b = 0; b < 53; ++b)
    if ((s.m >> b) & 1u)
      set_bit(a, offset + b);
  return a;
}

// Nearest, ties to even.
double round_to_double(const Words& a) {
  const int top = top_bit(a);
  if (top < 0)
    return 0.0;
  std::uint64_t m = 0;
  for (int b = top; b > top - 53; --b)
    m = (m << 1) | (bit(a, b) ? 1u : 0u);
  const bool half = bit(a, top - 53);
  bool sticky = false;
  for (int b = top - 54; b >= 0 && !sticky; --b)
    sticky = bit(a, b);
  // Rounding up may carry m to 2^53, which a double still holds exactly.
  if (half && (sticky || (m & 1u)))
    ++m;
  return std::ldexp(static_cast<double>(m), top - 52 - fraction_bits(a));
}

// The double of bits `from` down to `from` - 52 of `a`, the rest dropped: for splitting a
// value into two doubles.
double bits_below(const Words& a, int from) {
  std::uint64_t m = 0;
  for (int b = from; b > from - 53; --b)
    m = (m << 1) | (bit(a, b) ? 1u : 0u);
  return std::ldexp(static_cast<double>(m), from - 52 - fraction_bits(a));
}

}  // namespace gudgeon::trig_detail
