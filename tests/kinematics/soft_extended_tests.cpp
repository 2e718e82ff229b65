// The software extended type on its own, on any machine: results whose bits were read off
// the x87, where the format differs from double and from IEEE quad; and the 128-bit
// integers under it, the portable product against the compiler's.
#include "kinematics/extended/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "kinematics/extended/wide.h"
#include "tests/kinematics/extended_table.h"

namespace gudgeon {
namespace {

using testing_support::arithmetic_cases;
using testing_support::ArithmeticCase;
using testing_support::ext;
using testing_support::Op;

constexpr double inf = std::numeric_limits<double>::infinity();

// Equality on the bit patterns tells -0.0 from 0.0, which == on doubles takes as equal; several
// cases below expect a negative zero.
std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

class SoftExtendedArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(SoftExtendedArithmetic, GivesTheX87Bits) {
  const ArithmeticCase& c = GetParam();
  const SoftExtended result = testing_support::apply(c.op, c.a, c.b);
  EXPECT_EQ(result.sign_exponent(), c.sign_exponent) << std::hex << result.sign_exponent();
  EXPECT_EQ(result.significand(), c.significand) << std::hex << result.significand();
  const double stored = static_cast<double>(result);
  // For a NaN just the sign of the stored double is compared, not its payload. The extended
  // result's own bits have already been compared in full above.
  if (std::isnan(c.as_double)) {
    EXPECT_TRUE(std::isnan(stored));
    EXPECT_EQ(std::signbit(stored), std::signbit(c.as_double));
  } else {
    EXPECT_EQ(bits(stored), bits(c.as_double)) << std::hexfloat << stored;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftExtendedArithmetic, testing::ValuesIn(arithmetic_cases),
                         [](const testing::TestParamInfo<ArithmeticCase>& info) {
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes '_'. Two cases whose names differ in
                           // punctuation alone would therefore collide. The cast is needed because
                           // std::isalnum is undefined for a negative char.
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

struct RoundingCase {
  SoftExtended value;
  double expected;
};

// The first argument of ext holds the sign in 0x8000 and an exponent biased by 0x3fff; the second
// has an explicit leading bit. A double keeps 53 of these 64 bits, so 0x800 is its last place near
// 1 and 0x400 is half of that. Subnormal doubles are spaced 2^-1074 apart: the case at exponent
// -1023 is 2^-1022 - 2^-1075, halfway between two of them, and the tie goes to the even one,
// 2^-1022.
TEST(SoftExtendedToDouble, RoundsOnceToNearestEvenAcrossTheDoubleRange) {
  const RoundingCase cases[] = {
      {ext(0x3fff, 0x8000000000000400u), 1.0},                   // 1 + 2^-53: tie, even
      {ext(0x3fff, 0x8000000000000c00u), 0x1.0000000000002p+0},  // 1 + 3 * 2^-53: tie, up
      {ext(0x3fff, 0x8000000000000401u), 0x1.0000000000001p+0},  // just above the tie
      {ext(0x3fff - 1075, 0x8000000000000000u), 0.0},            // half the least subnormal
      {ext(0x3fff - 1075, 0xc000000000000000u), 0x1p-1074},      // three quarters of it
      {ext(0x3fff - 1023, 0xfffffffffffff800u), 0x1p-1022},      // subnormal rounds to normal
      {ext(0x3fff + 1023, 0xfffffffffffffc00u), inf},            // max + half ulp: odd, up
      {ext(0x3fff + 1023, 0xfffffffffffffbffu), 0x1.fffffffffffffp+1023},
      {ext(0x8000 | (0x3fff + 1024), 0x8000000000000000u), -inf},
      {ext(0x8000 | 1, 0x8000000000000000u), -0.0},  // far below the double range
      {ext(0x8000, 1), -0.0},                        // an extended subnormal
  };
  for (const RoundingCase& c : cases)
    EXPECT_EQ(bits(static_cast<double>(c.value)), bits(c.expected))
        << std::hex << c.value.sign_exponent() << ':' << c.value.significand();
}

// The 52 fraction bits move up by 11 places below the explicit leading bit, so the NaN payload
// 0x123 becomes 0x91800. A subnormal is normalised instead: 0x0.8000000000001p-1022 is 2^-1023 +
// 2^-1074, and with the first term at bit 63 the second lies 51 places lower, at bit 12, which is
// 0x1000.
TEST(SoftExtendedFromDouble, IsExactForEveryKindOfDouble) {
  const struct {
    double value;
    std::uint16_t sign_exponent;
    std::uint64_t significand;
  } cases[] = {
      {1.0, 0x3fff, 0x8000000000000000u},
      {-3.0, 0xc000, 0xc000000000000000u},
      {0x1p-1074, 0x3fff - 1074, 0x8000000000000000u},  // the least subnormal, normalised
      {0x0.8000000000001p-1022, 0x3fff - 1023, 0x8000000000001000u},
      {std::numeric_limits<double>::max(), 0x43fe, 0xfffffffffffff800u},
      {-0.0, 0x8000, 0},
      {-inf, 0xffff, 0x8000000000000000u},
      {std::bit_cast<double>(std::uint64_t{0x7ff8000000000123}), 0x7fff, 0xc000000000091800u},
      // A signalling NaN is quiet once loaded.
      {std::bit_cast<double>(std::uint64_t{0xfff0000000000001}), 0xffff, 0xc000000000000800u},
  };
  for (const auto& c : cases) {
    const SoftExtended value(c.value);
    EXPECT_EQ(value.sign_exponent(), c.sign_exponent) << std::hexfloat << c.value;
    EXPECT_EQ(value.significand(), c.significand) << std::hexfloat << c.value;
    // NaNs are left out of the round trip because the signalling one gains its quiet bit on
    // loading and cannot come back with the same bits.
    if (!std::isnan(c.value)) {
      EXPECT_EQ(bits(static_cast<double>(value)), bits(c.value)) << "round trip";
    }
  }
}

TEST(Wide, PortableProductMatchesTheCompilersAndKnownValues) {
  // Wide lists its high word first. (2^64 - 1)^2 is 2^128 - 2^65 + 1, hence a high word of 2^64 -
  // 2 and a low word of 1.
  EXPECT_EQ(multiply_portable(~std::uint64_t{0}, ~std::uint64_t{0}),
            (Wide{0xfffffffffffffffeu, 1}));
  EXPECT_EQ(multiply_portable(std::uint64_t{1} << 63, 2), (Wide{1, 0}));
  EXPECT_EQ(multiply_portable(0xffffffffu, 0xffffffffu), (Wide{0, 0xfffffffe00000001u}));
  std::mt19937_64 random(7);
  for (int i = 0; i < 100'000; ++i) {
    // The random shift of 0 to 63 varies the operands' lengths. Unshifted 64-bit values would
    // almost never have an empty upper half.
    const std::uint64_t a = random() >> (random() % 64);
    const std::uint64_t b = random() >> (random() % 64);
    ASSERT_EQ(multiply_portable(a, b), multiply(a, b)) << a << " * " << b;
  }
}

TEST(Wide, QuotientAndRootAreExactWithTheirRemainders) {
  // 2^64 is 3 * 0x5555555555555555 + 1.
  EXPECT_EQ(divide_portable(Wide{1, 0}, 3).quotient, (Wide{0, 0x5555555555555555u}));
  EXPECT_EQ(divide_portable(Wide{1, 0}, 3).remainder, 1u);
  EXPECT_EQ(divide_portable(Wide{~std::uint64_t{0}, ~std::uint64_t{0}}, 1).quotient,
            (Wide{~std::uint64_t{0}, ~std::uint64_t{0}}));
  // The largest input has the root 2^64 - 1 and leaves 2^65 - 2. That remainder takes 65 bits,
  // which is why a root's remainder is a Wide while a quotient's fits in one word.
  EXPECT_EQ(square_root(Wide{~std::uint64_t{0}, ~std::uint64_t{0}}).root, ~std::uint64_t{0});
  EXPECT_EQ(square_root(Wide{~std::uint64_t{0}, ~std::uint64_t{0}}).remainder,
            (Wide{1, 0xfffffffffffffffeu}));
  EXPECT_EQ(square_root(Wide{0, 15}).root, 3u);
  EXPECT_EQ(square_root(Wide{0, 16}).root, 4u);
  std::mt19937_64 random(11);
  for (int i = 0; i < 100'000; ++i) {
    const Wide n{random() >> (random() % 64), random()};
    // Divisors with a top bit set, as the significands are, and any others.
    const std::uint64_t d =
        (random() >> (random() % 64)) | (i % 2 == 0 ? std::uint64_t{1} : std::uint64_t{1} << 63);
    // One bit is always ORed into d, the lowest in even rounds and the highest in odd ones, so the
    // divisor is never zero.
    const Quotient q = divide_portable(n, d);
    // Needed beside the sum below: a quotient one too small with d added to its remainder would
    // satisfy that sum as well.
    ASSERT_LT(q.remainder, d);
    // q d + r == n, the product in two halves.
    const Wide low = multiply(q.quotient.low, d);
    const Wide high = multiply(q.quotient.high, d);
    // This half of the product counts in units of 2^64, so anything in its high word would stand
    // for 2^128 or more, beyond any n.
    ASSERT_EQ(high.high, 0u);
    ASSERT_EQ(low + (Wide{high.low, 0}) + (Wide{0, q.remainder}), n);
    // The portable division has just been proved against n, so it can serve as the reference for
    // divide.
    const Quotient native = divide(n, d);
    ASSERT_EQ(native.quotient, q.quotient);
    ASSERT_EQ(native.remainder, q.remainder);

    const Root r = square_root(n);
    // The equality alone would accept a smaller root with a larger remainder; the bound that
    // follows is what makes the root the floor.
    ASSERT_EQ(multiply(r.root, r.root) + r.remainder, n);
    // Below (root + 1)^2: the remainder at most 2 root.
    ASSERT_FALSE((Wide{0, r.root}) + (Wide{0, r.root}) < r.remainder);
  }
}

// The lowest bit of the result is also set when any 1 was shifted out, so later rounding can tell
// an exact value from one slightly above it. Wide{5, 0} by 65 gives 5 >> 1 = 2 with a 1 lost,
// hence 3, while Wide{4, 0} gives 2 with nothing lost and stays 2.
TEST(Wide, ShiftRightKeepsEveryLostBitAsSticky) {
  const Wide one_high{1, 0};
  EXPECT_EQ(shift_right_sticky(one_high, 64), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(one_high, 65), (Wide{0, 1}));  // 1/2 lost: sticky
  // By 64 or more, what is lost is the whole low word and the bottom of the high one.
  EXPECT_EQ(shift_right_sticky(Wide{2, 1}, 64), (Wide{0, 3}));
  EXPECT_EQ(shift_right_sticky(Wide{6, 1}, 65), (Wide{0, 3}));
  EXPECT_EQ(shift_right_sticky(Wide{5, 0}, 65), (Wide{0, 3}));
  EXPECT_EQ(shift_right_sticky(Wide{4, 0}, 65), (Wide{0, 2}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 4}, 2), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 5}, 2), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 6}, 1), (Wide{0, 3}));
  EXPECT_EQ(shift_right_sticky(Wide{0x8000000000000000u, 0}, 127), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0x8000000000000000u, 1}, 127), (Wide{0, 1}));
  // A count beyond the 128 bits leaves only the sticky bit, and zero stays zero because it has
  // nothing to lose.
  EXPECT_EQ(shift_right_sticky(Wide{0, 2}, 500), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{}, 500), (Wide{}));
  EXPECT_EQ(shift_right_sticky(Wide{0xf0, 0x0f}, 4), (Wide{0xf, 1}));
  // The top bit of the low word carries into the high word, and the bottom bit moves up to 2.
  EXPECT_EQ(shift_left(Wide{0, 0x8000000000000001u}, 1), (Wide{1, 2}));
  EXPECT_EQ(shift_left(Wide{0, 1}, 127), (Wide{0x8000000000000000u, 0}));
  EXPECT_EQ(count_leading_zeros(Wide{0, 1}), 127);
}

}  // namespace
}  // namespace gudgeon
