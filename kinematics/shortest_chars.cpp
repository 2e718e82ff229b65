#include "kinematics/shortest_chars.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// A build for the page (GUDGEON_SMALL_DIGIT_TABLES) makes four digits of two pairs instead of
// keeping a 40 KB table: the page reads and compiles every byte of the program before its
// first frame, and there the two loads cost the CSV nothing measurable. (fmt's compressed
// powers would save 10 KB more, but its CSV run was 4 % slower.) The text is the same.
#ifndef GUDGEON_SMALL_DIGIT_TABLES
#ifdef __EMSCRIPTEN__
#define GUDGEON_SMALL_DIGIT_TABLES 1
#else
#define GUDGEON_SMALL_DIGIT_TABLES 0
#endif
#endif

// The digit search only: the library's inline definitions, so that nothing of it is linked,
// with its full table of powers (a few kilobytes for a shorter path to the digits).
#define FMT_HEADER_ONLY
#define FMT_USE_FULL_CACHE_DRAGONBOX 1
#include <fmt/format.h>

namespace gudgeon {
namespace {

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t powers_of_10[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};

// Decimal digits of `value` (at least one).
int digit_count(std::uint64_t value) {
  // 1233/4096 is a little above log10(2): the guess is the count or one less.
  const int guess = ((64 - std::countl_zero(value | 1)) * 1233) >> 12;
  return guess + (value >= powers_of_10[guess] ? 1 : 0);
}

void write_pair(char* out, std::uint32_t value) {
  std::memcpy(out, two_digits + 2 * value, 2);
}

// Writes the `count` digits of `value` ending at `end`.
void write_digits(char* end, std::uint64_t value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    write_pair(end, static_cast<std::uint32_t>(value % 100));
    value /= 100;
  }
  if (count == 1)
    end[-1] = static_cast<char>('0' + value);
}

// The exact digits of an integer that may pass 2^64 (doubles up to 10^22 come here).
char* write_integer(char* out, unsigned __int128 value) {
  if (value <= UINT64_MAX) {
    const auto small = static_cast<std::uint64_t>(value);
    const int count = digit_count(small);
    write_digits(out + count, small, count);
    return out + count;
  }
  const auto high = static_cast<std::uint64_t>(value / powers_of_10[19]);
  const auto low = static_cast<std::uint64_t>(value % powers_of_10[19]);
  const int count = digit_count(high);
  write_digits(out + count, high, count);
  write_digits(out + count + 19, low, 19);
  return out + count + 19;
}

// The double's own value, which is an integer whenever its shortest digits in fixed layout
// have no fraction: those digits zero-filled may not be its value (above 2^53 they
// usually are not), and the fixed layout shows the value itself.
char* write_exact_integer(char* out, std::uint64_t bits) {
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t significand = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int shift = biased - 1075;
  if (shift >= 0)
    return write_integer(out, static_cast<unsigned __int128>(significand) << shift);
  return write_integer(out, significand >> -shift);
}

// The text is put together in 64-bit words and stored in three: building it byte by byte in
// memory and copying it out would read back bytes just stored, which stalls the processor.
static_assert(std::endian::native == std::endian::little, "the words hold text first byte lowest");

#if GUDGEON_SMALL_DIGIT_TABLES
// The four digits of `n` (below 10^4), the first in the lowest byte, from two pairs.
std::uint32_t four_digits_of(std::uint64_t n) {
  const std::uint64_t high = (n * 5243) >> 19;  // n / 100 below 10^4
  std::uint16_t first = 0;
  std::uint16_t second = 0;
  std::memcpy(&first, two_digits + 2 * high, 2);
  std::memcpy(&second, two_digits + 2 * (n - high * 100), 2);
  return first | std::uint32_t{second} << 16;
}
#else
// The four digits of every number below 10^4, the first in the lowest byte: one load turns
// four places into text (the table is 40 KB, and the CSV's digits keep it cached).
constexpr auto four_digits = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t n = 0; n < 10000; ++n)
    table[n] = ('0' + n / 1000) | ('0' + n / 100 % 10) << 8 | ('0' + n / 10 % 10) << 16 |
               ('0' + n % 10) << 24;
  return table;
}();

std::uint32_t four_digits_of(std::uint64_t n) {
  return four_digits[n];
}
#endif

// The eight digits of `value` (below 10^8), the first in the lowest byte.
std::uint64_t eight_digits(std::uint64_t value) {
  const std::uint64_t high = (value * 109951163) >> 40;  // value / 10000 below 2^32
  return four_digits_of(high) | std::uint64_t{four_digits_of(value - high * 10000)} << 32;
}

// Up to 24 bytes of text, first byte lowest; the bytes past the text's end are scratch.
struct Words {
  std::uint64_t first, second, third;
};

void store(char* out, const Words& text) {
  std::memcpy(out, &text.first, 8);
  std::memcpy(out + 8, &text.second, 8);
  std::memcpy(out + 16, &text.third, 8);
}

// The low `bytes` bytes of a word (0 to 7).
std::uint64_t low_bytes(std::uint64_t word, int bytes) {
  return word & ((1ULL << (8 * bytes)) - 1);
}

char* write_exponent(char* out, int exponent) {
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  std::uint32_t text = 'e' | static_cast<std::uint32_t>(exponent < 0 ? '-' : '+') << 8;
  if (magnitude >= 100) {
    text |= static_cast<std::uint32_t>('0' + magnitude / 100) << 16;
    std::memcpy(out, &text, 4);
    write_pair(out + 3, magnitude % 100);
    return out + 5;
  }
  std::memcpy(out, &text, 4);
  write_pair(out + 2, magnitude);
  return out + 4;
}

// A positive finite value's text at `out`, which may be written 29 places on. The digit search
// is compiled into it (flatten): called, it cost a fifth of the time, most of it in saving
// and restoring the registers that live across the call.
[[gnu::flatten]] char* write_finite(char* out, std::uint64_t magnitude_bits) {
  // value = digits * 10^exponent, digits without trailing zeros.
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::bit_cast<double>(magnitude_bits));
  const std::uint64_t digits = decimal.significand;
  const int exponent = decimal.exponent;
  const int count = digit_count(digits);
  const int scientific_exponent = count - 1 + exponent;

  const int scientific_length = count + (count > 1 ? 1 : 0) +
                                (scientific_exponent <= -100 || scientific_exponent >= 100 ? 5 : 4);
  int fixed_length;
  if (exponent >= 0)
    fixed_length = count + exponent;
  else if (count + exponent > 0)
    fixed_length = count + 1;
  else
    fixed_length = 2 - exponent;

  if (exponent >= 0 && fixed_length <= scientific_length)
    return write_exact_integer(out, magnitude_bits);

  // The digits as seventeen places, the first digit in place 0 and zeros after the last
  // (those fall past the text's end).
  const std::uint64_t places = digits * powers_of_10[17 - count];
  const std::uint64_t top = places / 10000000000000000ULL;
  const std::uint64_t rest = places - top * 10000000000000000ULL;
  const std::uint64_t upper = rest / 100000000;
  const std::uint64_t high = eight_digits(upper);
  const std::uint64_t low = eight_digits(rest - upper * 100000000);
  const Words text{('0' + top) | high << 8, high >> 56 | low << 8, low >> 56};

  // Each layout is the digits stored where they go, then the bytes before them (and the point)
  // stored over them: overlapping stores cost less than moving the text in registers.
  if (fixed_length > scientific_length) {
    // d.ddd then the exponent, which overwrites the point of a single digit.
    store(out + 1, text);
    out[1] = '.';
    out[0] = static_cast<char>(text.first);
    return write_exponent(out + count + (count > 1 ? 1 : 0), scientific_exponent);
  }
  const int whole = count + exponent;
  if (whole <= 0) {
    // "0." and the zeros; at most three, or the exponent layout would be shorter.
    const int offset = 2 - whole;
    std::memcpy(out, "0.000", 5);
    store(out + offset, text);
    return out + fixed_length;
  }
  // The point after `whole` places.
  store(out + 1, text);
  if (whole < 8) {
    // The first eight places: the digits before the point, the point, and those after it
    // again as they already stand there.
    const std::uint64_t before = low_bytes(text.first, whole);
    const std::uint64_t head =
        before | std::uint64_t{'.'} << (8 * whole) | (text.first - before) << 8;
    std::memcpy(out, &head, 8);
  } else {
    std::memmove(out, out + 1, static_cast<std::size_t>(whole));
    out[whole] = '.';
  }
  return out + count + 1;
}

}  // namespace

char* write_shortest(char* out, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  out[0] = '-';
  char* const start = out + (bits >> 63);
  const std::uint64_t magnitude_bits = bits & ~(1ULL << 63);
  if (magnitude_bits - 1 < 0x7ff0000000000000ULL - 1)  // neither zero nor infinite nor NaN
    return write_finite(start, magnitude_bits);
  if (magnitude_bits == 0) {
    *start = '0';
    return start + 1;
  }
  std::memcpy(start, magnitude_bits == 0x7ff0000000000000ULL ? "inf" : "nan", 3);
  return start + 3;
}

}  // namespace gudgeon
