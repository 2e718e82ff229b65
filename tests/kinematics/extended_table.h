// Results of the software extended type's operations as the x87 gives them, bit for bit,
// for operands that separate the x87 format from double and from IEEE quad and that take
// each rounding path. Read off the x87 once; the software tests check them on every
// machine, the proof tests check them against the x87 wherever it exists.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "kinematics/extended/soft_extended.h"

namespace gudgeon::testing_support {

inline SoftExtended ext(std::uint16_t sign_exponent, std::uint64_t significand) {
  return SoftExtended::from_bits(sign_exponent, significand);
}

enum class Op { add, subtract, multiply };

inline constexpr double inf = std::numeric_limits<double>::infinity();

struct ArithmeticCase {
  const char* name;
  SoftExtended a;
  Op op;
  SoftExtended b;
  std::uint16_t sign_exponent;  // the x87's result
  std::uint64_t significand;
  double as_double;  // and that result stored as a double
};

// GoogleTest names a failing case by this rather than by its bytes.
inline void PrintTo(const ArithmeticCase& c, std::ostream* out) {
  *out << c.name;
}

inline const ArithmeticCase arithmetic_cases[] = {
    // A tie at the 64th bit goes to even; quad would keep 2^-64, double would lose 2^-31.
    {"square tie", 1.0 + 0x1p-32, Op::multiply, 1.0 + 0x1p-32, 0x3fff, 0x8000000100000000u,
     0x1.00000002p+0},
    {"sum tie to even below", 1.0, Op::add, 0x1p-64, 0x3fff, 0x8000000000000000u, 1.0},
    {"sum tie to even above", 1.0, Op::add, 0x3p-64, 0x3fff, 0x8000000000000002u, 1.0},
    {"difference tie below one", 1.0, Op::subtract, 0x1p-65, 0x3fff, 0x8000000000000000u, 1.0},
    // Just above a tie only through the bit that aligning the smaller operand (by 65 and
    // 66 places) shifts out.
    {"sum above a tie by a bit shifted out", 1.0, Op::add, ext(0x3fff - 64, 0x8000000000000001u),
     0x3fff, 0x8000000000000001u, 1.0},
    {"difference below a tie by a bit shifted out", 1.0, Op::subtract,
     ext(0x3fff - 65, 0x8000000000000001u), 0x3ffe, 0xffffffffffffffffu, 1.0},
    // The exact product is half the least subnormal plus its low 64 bits, which denormalising
    // shifts out whole.
    {"subnormal product above a tie by its low word", ext(1, 0xffffffffffffffffu), Op::multiply,
     ext(0x3fbe, 0x8000000000000001u), 0, 1, 0.0},
    // Equal exponents, the second magnitude larger: the operands trade places.
    {"difference of one binade, negative", 1.5, Op::subtract, 1.75, 0xbffd, 0x8000000000000000u,
     -0.25},
    {"sum of one binade, the larger negative", 1.5, Op::add, -1.75, 0xbffd, 0x8000000000000000u,
     -0.25},
    {"sum of one binade, the smaller negative", -1.5, Op::add, 1.75, 0x3ffd, 0x8000000000000000u,
     0.25},
    {"difference of one binade with a borrow", ext(0x3fff, 0x8000000000000001u), Op::subtract,
     ext(0x3fff, 0xffffffffffffffffu), 0xbffe, 0xfffffffffffffffcu, -1.0},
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
    // An exact cancellation is +0 whatever the operands' sign.
    {"cancellation", 0.6, Op::subtract, 0.6, 0, 0, 0.0},
    {"negative cancellation", -0.6, Op::subtract, -0.6, 0, 0, 0.0},
    {"negative cancellation by a sum", -0.6, Op::add, 0.6, 0, 0, 0.0},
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

}  // namespace gudgeon::testing_support
