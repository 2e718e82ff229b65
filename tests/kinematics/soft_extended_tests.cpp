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

namespace gudgeon {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

SoftExtended ext(std::uint16_t sign_exponent, std::uint64_t significand) {
  return SoftExtended::from_bits(sign_exponent, significand);
}

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

enum class Op { add, subtract, multiply };

struct ArithmeticCase {
  const char* name;
  SoftExtended a;
  Op op;
  SoftExtended b;
  std::uint16_t sign_exponent;  // the x87's result
  std::uint64_t significand;
  double as_double;  // and that result stored as a double
};

const ArithmeticCase arithmetic_cases[] = {
    // A tie at the 64th bit goes to even; quad would keep 2^-64, double would lose 2^-31.
    {"square tie", 1.0 + 0x1p-32, Op::multiply, 1.0 + 0x1p-32, 0x3fff, 0x8000000100000000u,
     0x1.00000002p+0},
    {"sum tie to even below", 1.0, Op::add, 0x1p-64, 0x3fff, 0x8000000000000000u, 1.0},
    {"sum tie to even above", 1.0, Op::add, 0x3p-64, 0x3fff, 0x8000000000000002u, 1.0},
    {"difference tie below one", 1.0, Op::subtract, 0x1p-65, 0x3fff, 0x8000000000000000u, 1.0},
    // r + L of the defaults: below 3 in extended, so X = 3.0 leaves Z negative.
    {"rod plus radius", 0.6, Op::add, 2.4, 0x4000, 0xbffffffffffffe00u, 3.0},
    // The wider exponent range: no overflow or underflow where double would have one.
    {"huge product", 1e200, Op::multiply, 1e200, 0x452f, 0xda763fc8cb9ff62du, inf},
    {"huge product scaled back", ext(0x452f, 0xda763fc8cb9ff62du), Op::multiply, 1e-200, 0x4297,
     0xa738c6bebb12cdbcu, 0x1.4e718d7d7625ap+664},
    {"tiny product", 1e-200, Op::multiply, 1e-200, 0x3ace, 0x95fe7e07c91ef977u, 0.0},
    {"tiny product scaled back", ext(0x3ace, 0x95fe7e07c91ef977u), Op::multiply, 1e200, 0x3d66,
     0xc3f490aa77bd5d57u, 0x1.87e92154ef7acp-665},
    // Extended's own edges.
    {"overflow", ext(0x7ffe, ~std::uint64_t{0}), Op::multiply, 2.0, 0x7fff, 0x8000000000000000u,
     inf},
    {"overflow by a half ulp", ext(0x7ffe, ~std::uint64_t{0}), Op::add,
     ext(0x7ffe - 64, 0x8000000000000000u), 0x7fff, 0x8000000000000000u, inf},
    {"subnormal halved to zero", ext(0, 1), Op::multiply, 0.5, 0, 0, 0.0},
    {"subnormal halved to even", ext(0, 3), Op::multiply, 0.5, 0, 2, 0.0},
    {"subnormal rounds up to normal", ext(1, 0x8000000000000000u), Op::multiply,
     ext(0x3ffe, ~std::uint64_t{0}), 1, 0x8000000000000000u, 0.0},
    // Zeros, infinities and NaNs.
    {"negative zeros", -0.0, Op::add, -0.0, 0x8000, 0, -0.0},
    {"mixed zeros", 0.0, Op::add, -0.0, 0, 0, 0.0},
    {"cancellation", 0.6, Op::subtract, 0.6, 0, 0, 0.0},
    {"inf minus inf", inf, Op::subtract, inf, 0xffff, 0xc000000000000000u, -NAN},
    {"zero times inf", 0.0, Op::multiply, inf, 0xffff, 0xc000000000000000u, -NAN},
    {"inf times negative", inf, Op::multiply, -2.0, 0xffff, 0x8000000000000000u, -inf},
    {"NaNs of one payload: the positive", ext(0xffff, 0xc000000000000123u), Op::add,
     ext(0x7fff, 0xc000000000000123u), 0x7fff, 0xc000000000000123u, NAN},
    {"NaNs: the larger payload", ext(0x7fff, 0xc000000000000001u), Op::multiply,
     ext(0xffff, 0xc000000000000002u), 0xffff, 0xc000000000000002u, -NAN},
    {"signalling NaN comes out quiet", ext(0xffff, 0x8000000000000123u), Op::add, 1.0, 0xffff,
     0xc000000000000123u, -NAN},
    {"NaN minus keeps its sign", 1.0, Op::subtract, ext(0x7fff, 0xc000000000000005u), 0x7fff,
     0xc000000000000005u, NAN},
};

class SoftExtendedArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(SoftExtendedArithmetic, GivesTheX87Bits) {
  const ArithmeticCase& c = GetParam();
  const SoftExtended result = c.op == Op::add        ? c.a + c.b
                              : c.op == Op::subtract ? c.a - c.b
                                                     : c.a * c.b;
  EXPECT_EQ(result.sign_exponent(), c.sign_exponent) << std::hex << result.sign_exponent();
  EXPECT_EQ(result.significand(), c.significand) << std::hex << result.significand();
  const double stored = static_cast<double>(result);
  if (std::isnan(c.as_double)) {
    EXPECT_TRUE(std::isnan(stored));
    EXPECT_EQ(std::signbit(stored), std::signbit(c.as_double));
  } else {
    EXPECT_EQ(bits(stored), bits(c.as_double)) << std::hexfloat << stored;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftExtendedArithmetic, testing::ValuesIn(arithmetic_cases),
                         [](const testing::TestParamInfo<ArithmeticCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

struct RoundingCase {
  SoftExtended value;
  double expected;
};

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
    if (!std::isnan(c.value)) {
      EXPECT_EQ(bits(static_cast<double>(value)), bits(c.value)) << "round trip";
    }
  }
}

TEST(Wide, PortableProductMatchesTheCompilersAndKnownValues) {
  EXPECT_EQ(multiply_portable(~std::uint64_t{0}, ~std::uint64_t{0}),
            (Wide{0xfffffffffffffffeu, 1}));
  EXPECT_EQ(multiply_portable(std::uint64_t{1} << 63, 2), (Wide{1, 0}));
  EXPECT_EQ(multiply_portable(0xffffffffu, 0xffffffffu), (Wide{0, 0xfffffffe00000001u}));
  std::mt19937_64 random(7);
  for (int i = 0; i < 100'000; ++i) {
    const std::uint64_t a = random() >> (random() % 64);
    const std::uint64_t b = random() >> (random() % 64);
    ASSERT_EQ(multiply_portable(a, b), multiply(a, b)) << a << " * " << b;
  }
}

TEST(Wide, ShiftRightKeepsEveryLostBitAsSticky) {
  const Wide one_high{1, 0};
  EXPECT_EQ(shift_right_sticky(one_high, 64), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(one_high, 65), (Wide{0, 1}));  // 1/2 lost: sticky
  EXPECT_EQ(shift_right_sticky(Wide{0, 4}, 2), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 5}, 2), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 6}, 1), (Wide{0, 3}));
  EXPECT_EQ(shift_right_sticky(Wide{0x8000000000000000u, 0}, 127), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0x8000000000000000u, 1}, 127), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{0, 2}, 500), (Wide{0, 1}));
  EXPECT_EQ(shift_right_sticky(Wide{}, 500), (Wide{}));
  EXPECT_EQ(shift_right_sticky(Wide{0xf0, 0x0f}, 4), (Wide{0xf, 1}));
  EXPECT_EQ(shift_left(Wide{0, 0x8000000000000001u}, 1), (Wide{1, 2}));
  EXPECT_EQ(shift_left(Wide{0, 1}, 127), (Wide{0x8000000000000000u, 0}));
  EXPECT_EQ(count_leading_zeros(Wide{0, 1}), 127);
}

}  // namespace
}  // namespace gudgeon
