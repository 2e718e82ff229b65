// Nonnegative fixed-point numbers on 32-bit words, the slow path's arithmetic: little-endian
// words, the last one the integer part, so a number of n words has 32 (n - 1) fraction bits
// and one unit is 2^-(32 (n - 1)). Operands of one operation have the same size.
#pragma once

#include <cstdint>
#include <vector>

namespace gudgeon::trig_detail {

using Words = std::vector<std::uint32_t>;

int fraction_bits(const Words& a);
Words integer(int words, std::uint32_t value);
bool is_zero(const Words& a);
bool bit(const Words& a, int i);  // false outside the words
void set_bit(Words& a, int i);
int top_bit(const Words& a);  // -1 for zero
bool less(const Words& a, const Words& b);
void add_to(Words& a, const Words& b);
void subtract_from(Words& a, const Words& b);  // a >= b
void multiply_small(Words& a, std::uint32_t m);
void divide_small(Words& a, std::uint32_t d);        // truncates: less than one unit low
Words multiply(const Words& a, const Words& b);      // truncates: less than one unit low
void double_modulo(Words& a, const Words& modulus);  // a < modulus stays so

struct Significand {
  std::uint64_t m;  // below 2^53
  int exponent;     // |x| == m * 2^exponent
};
Significand decompose(double x);

// |x| exactly; its lowest bit must lie within the fraction bits.
Words from_double(double x, int words);
// Nearest, ties to even.
double round_to_double(const Words& a);
// The double of bits `from` down to `from` - 52 of `a`, the rest dropped.
double bits_below(const Words& a, int from);

}  // namespace gudgeon::trig_detail
