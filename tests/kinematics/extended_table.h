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

enum class Op { add, subtract, multiply, divide, square_root };  // a root ignores b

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
    // Quotients: a normal quotient of 64-bit significands never ties, a subnormal one can.
    {"a third", 1.0, Op::divide, 3.0, 0x3ffd, 0xaaaaaaaaaaaaaaabu, 0x1.5555555555555p-2},
    {"rounds up past a half", 2.0, Op::divide, 3.0, 0x3ffe, 0xaaaaaaaaaaaaaaabu,
     0x1.5555555555555p-1},
    {"a tenth", 1.0, Op::divide, 10.0, 0x3ffb, 0xcccccccccccccccdu, 0x1.999999999999ap-4},
    {"rod angle in degrees", 0x1.0c152382d7365p-1, Op::divide, 0.017453292519943334, 0x4003,
     0xefffffffffff6605u, 0x1.dffffffffffedp+4},
    {"equal significands", 1.5, Op::divide, -0.75, 0xc000, 0x8000000000000000u, -0x1p+1},
    {"divisor's significand larger", ext(0x3fff, 0x8000000000000001u), Op::divide,
     ext(0x3fff, 0xffffffffffffffffu), 0x3ffe, 0x8000000000000002u, 0x1p-1},
    {"huge quotient", 1e300, Op::divide, 1e-300, 0x47c8, 0x8eb39714297efc42u, inf},
    {"tiny quotient", 1e-300, Op::divide, 1e300, 0x3835, 0xe5a04aa62b553cd4u, 0x0p+0},
    {"quotient overflows", ext(0x7ffe, 0xc000000000000000u), Op::divide, 0.5, 0x7fff,
     0x8000000000000000u, inf},
    {"quotient underflows to a subnormal", ext(1, 0xc000000000000000u), Op::divide, 4.0, 0x0000,
     0x3000000000000000u, 0x0p+0},
    {"subnormal quotient ties to even", ext(0, 3), Op::divide, 2.0, 0x0000, 0x0000000000000002u,
     0x0p+0},
    {"subnormal quotient ties to even, up", ext(0, 7), Op::divide, 2.0, 0x0000, 0x0000000000000004u,
     0x0p+0},
    {"subnormal dividend", ext(0, 0x0000000123456789u), Op::divide,
     ext(0x3ff0, 0x9876543210fedcbau), 0x0000, 0x00007a44c6af79e4u, 0x0p+0},
    {"quotient below the least subnormal's half", ext(0, 1), Op::divide, 4.0, 0x0000,
     0x0000000000000000u, 0x0p+0},
    {"one by zero", 1.0, Op::divide, 0.0, 0x7fff, 0x8000000000000000u, inf},
    {"negative by zero", -1.0, Op::divide, 0.0, 0xffff, 0x8000000000000000u, -inf},
    {"by negative zero", 1.0, Op::divide, -0.0, 0xffff, 0x8000000000000000u, -inf},
    {"zero by zero", 0.0, Op::divide, 0.0, 0xffff, 0xc000000000000000u, -NAN},
    {"zero by negative", 0.0, Op::divide, -2.0, 0x8000, 0x0000000000000000u, -0x0p+0},
    {"inf by inf", inf, Op::divide, -inf, 0xffff, 0xc000000000000000u, -NAN},
    {"inf by zero", -inf, Op::divide, 0.0, 0xffff, 0x8000000000000000u, -inf},
    {"finite by inf", 1.0, Op::divide, -inf, 0x8000, 0x0000000000000000u, -0x0p+0},
    {"NaN dividend", ext(0xffff, 0xc000000000000123u), Op::divide, 2.0, 0xffff, 0xc000000000000123u,
     -NAN},
    {"NaN divisor, signalling", 2.0, Op::divide, ext(0x7fff, 0x8000000000000042u), 0x7fff,
     0xc000000000000042u, NAN},
    {"NaNs: the larger payload divides", ext(0x7fff, 0xc000000000000001u), Op::divide,
     ext(0xffff, 0xc000000000000002u), 0xffff, 0xc000000000000002u, -NAN},
    // Roots never tie; the exponent range halves, so none overflows or underflows.
    {"root of two", 2.0, Op::square_root, 0.0, 0x3fff, 0xb504f333f9de6484u, 0x1.6a09e667f3bcdp+0},
    {"root of a square", 9.0, Op::square_root, 0.0, 0x4000, 0xc000000000000000u, 0x1.8p+1},
    {"odd exponent", 0.5, Op::square_root, 0.0, 0x3ffe, 0xb504f333f9de6484u, 0x1.6a09e667f3bcdp-1},
    {"just below a midpoint", ext(0x4000, 0xffffffffffffffffu), Op::square_root, 0.0, 0x3fff,
     0xffffffffffffffffu, 0x1p+1},
    {"just above one", ext(0x3fff, 0x8000000000000001u), Op::square_root, 0.0, 0x3fff,
     0x8000000000000000u, 0x1p+0},
    {"the largest", ext(0x7ffe, 0xffffffffffffffffu), Op::square_root, 0.0, 0x5ffe,
     0xffffffffffffffffu, inf},
    {"a subnormal", ext(0, 1), Op::square_root, 0.0, 0x1fe0, 0xb504f333f9de6484u, 0x0p+0},
    {"a subnormal with an odd count", ext(0, 2), Op::square_root, 0.0, 0x1fe1, 0x8000000000000000u,
     0x0p+0},
    {"huge double", 1e300, Op::square_root, 0.0, 0x41f1, 0x9c69a97284b57a00u,
     0x1.38d352e5096afp+498},
    {"zero", 0.0, Op::square_root, 0.0, 0x0000, 0x0000000000000000u, 0x0p+0},
    {"negative zero", -0.0, Op::square_root, 0.0, 0x8000, 0x0000000000000000u, -0x0p+0},
    {"negative", -4.0, Op::square_root, 0.0, 0xffff, 0xc000000000000000u, -NAN},
    {"tiny negative", ext(0x8000, 1), Op::square_root, 0.0, 0xffff, 0xc000000000000000u, -NAN},
    {"inf", inf, Op::square_root, 0.0, 0x7fff, 0x8000000000000000u, inf},
    {"negative inf", -inf, Op::square_root, 0.0, 0xffff, 0xc000000000000000u, -NAN},
    {"NaN", ext(0xffff, 0xc000000000000123u), Op::square_root, 0.0, 0xffff, 0xc000000000000123u,
     -NAN},
    {"signalling NaN", ext(0x7fff, 0x8000000000000042u), Op::square_root, 0.0, 0x7fff,
     0xc000000000000042u, NAN},
};

// The operation of a table row, for any type that has the x87's operations.
template <typename Extended>
Extended apply(Op op, Extended a, Extended b) {
  using std::sqrt;
  switch (op) {
    case Op::add:
      return a + b;
    case Op::subtract:
      return a - b;
    case Op::multiply:
      return a * b;
    case Op::divide:
      return a / b;
    case Op::square_root:
      break;
  }
  return sqrt(a);
}

}  // namespace gudgeon::testing_support
