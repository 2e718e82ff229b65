// Every number of the report against evaluations written independently of the program, in
// MPFR: once modelling each rounding the program is meant to make (the printed text and the
// DOMAIN lines must match exactly, the positions bit for bit), and once in 200-bit
// arithmetic (the values must agree to a few units in the last place).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "kinematics/pin_position.h"
#include "kinematics/report.h"

namespace gudgeon {
namespace {

// An MPFR number of a fixed precision, for one intermediate of the model below.
class Number {
 public:
  explicit Number(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Number() { mpfr_clear(value_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return value_; }
  // The one rounding to double, to nearest even.
  double to_double() const { return mpfr_get_d(value_, MPFR_RNDN); }

 private:
  mpfr_t value_;
};

// The x87 format's precision; the model's values stay far inside its exponent range.
constexpr mpfr_prec_t extended_bits = 64;
constexpr mpfr_prec_t double_bits = 53;

struct Modelled {
  double x;
  double z;
  double sine;
  double cosine;
  bool negative_radicand;
};

// The pin position as the program is meant to round it, written from the formulas rather
// than from the program's steps: every extended intermediate is an MPFR number of 64 bits
// rounded to nearest once per operation, every stored value one rounding of it to double,
// and the sine, cosine and root correctly rounded doubles.
Modelled modelled_position(double rod, double radius, double angle_deg) {
  const double factor = 3.1415926535898 / 180.0;
  Number scaled(extended_bits);
  mpfr_set_d(scaled.get(), angle_deg, MPFR_RNDN);
  mpfr_mul_d(scaled.get(), scaled.get(), factor, MPFR_RNDN);
  Number argument(double_bits);
  mpfr_set(argument.get(), scaled.get(), MPFR_RNDN);
  Number sine(double_bits);
  Number cosine(double_bits);
  mpfr_sin_cos(sine.get(), cosine.get(), argument.get(), MPFR_RNDN);
  const double s = sine.to_double();

  // L^2 - ((r^2 sin) sin), each product and the difference rounded to 64 bits.
  Number reach(extended_bits);
  mpfr_set_d(reach.get(), radius, MPFR_RNDN);
  mpfr_mul_d(reach.get(), reach.get(), radius, MPFR_RNDN);
  mpfr_mul_d(reach.get(), reach.get(), s, MPFR_RNDN);
  mpfr_mul_d(reach.get(), reach.get(), s, MPFR_RNDN);
  Number rod_squared(extended_bits);
  mpfr_set_d(rod_squared.get(), rod, MPFR_RNDN);
  mpfr_mul_d(rod_squared.get(), rod_squared.get(), rod, MPFR_RNDN);
  mpfr_sub(reach.get(), rod_squared.get(), reach.get(), MPFR_RNDN);
  const double radicand = reach.to_double();
  // Where there is no real position the root counts as 0.
  Number root(double_bits);
  mpfr_set_zero(root.get(), 1);
  if (!(radicand < 0.0)) {
    mpfr_set_d(root.get(), radicand, MPFR_RNDN);
    mpfr_sqrt(root.get(), root.get(), MPFR_RNDN);
  }

  Number sum(extended_bits);
  mpfr_set_d(sum.get(), radius, MPFR_RNDN);
  mpfr_mul(sum.get(), sum.get(), cosine.get(), MPFR_RNDN);
  mpfr_add(sum.get(), sum.get(), root.get(), MPFR_RNDN);
  const double x = sum.to_double();
  Number top(extended_bits);
  mpfr_set_d(top.get(), radius, MPFR_RNDN);
  mpfr_add_d(top.get(), top.get(), rod, MPFR_RNDN);
  mpfr_sub_d(top.get(), top.get(), x, MPFR_RNDN);
  return {x, top.to_double(), s, cosine.to_double(), radicand < 0.0};
}

// The next angle: the sum rounded to 64 bits, then stored.
double modelled_next_angle(double angle_deg, double step) {
  Number sum(extended_bits);
  mpfr_set_d(sum.get(), angle_deg, MPFR_RNDN);
  mpfr_add_d(sum.get(), sum.get(), step, MPFR_RNDN);
  return sum.to_double();
}

struct HighPrecision {
  double x;
  double z;
  double radicand;  // before the negative ones count as 0
};

// MPFR rather than __float128: both GCC and clang have it on every target.
HighPrecision high_precision_position(double rod, double radius, double argument) {
  constexpr mpfr_prec_t bits = 200;
  mpfr_t r, l, s, c, t, radicand, x, z;
  mpfr_inits2(bits, r, l, s, c, t, radicand, x, z, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(r, radius, MPFR_RNDN);
  mpfr_set_d(l, rod, MPFR_RNDN);
  mpfr_set_d(t, argument, MPFR_RNDN);
  mpfr_sin_cos(s, c, t, MPFR_RNDN);
  mpfr_sqr(radicand, l, MPFR_RNDN);
  mpfr_mul(t, r, s, MPFR_RNDN);
  mpfr_sqr(t, t, MPFR_RNDN);
  mpfr_sub(radicand, radicand, t, MPFR_RNDN);
  const double radicand_d = mpfr_get_d(radicand, MPFR_RNDN);
  if (mpfr_sgn(radicand) < 0)
    mpfr_set_zero(radicand, 1);
  mpfr_sqrt(t, radicand, MPFR_RNDN);
  mpfr_mul(x, r, c, MPFR_RNDN);
  mpfr_add(x, x, t, MPFR_RNDN);
  mpfr_add(z, r, l, MPFR_RNDN);
  mpfr_sub(z, z, x, MPFR_RNDN);
  const HighPrecision result{mpfr_get_d(x, MPFR_RNDN), mpfr_get_d(z, MPFR_RNDN), radicand_d};
  mpfr_clears(r, l, s, c, t, radicand, x, z, static_cast<mpfr_ptr>(nullptr));
  return result;
}

std::string row_text(double a, double x, double z) {
  char line[200];
  std::snprintf(line, sizeof line, "%9.3f%9.3f%9.3f\r\n", a, x, z);
  return line;
}

struct Mechanism {
  double rod;
  double radius;
};

// Lengths from 1e-6 to 1e5, a short rod, no crank, negative values.
constexpr Mechanism mechanisms[] = {{2.4, 0.6},  {1e-6, 1e-6}, {1e5, 1e-6},  {1e-6, 1e5},
                                    {1e5, 1e5},  {0.37, 0.0},  {0.5, 1.0},   {1.0, 1.0},
                                    {-2.4, 0.6}, {2.4, -0.6},  {-3.0, -7.0}, {12345.678, 9.87},
                                    {0.0, 0.0},  {0.0, 2.0}};

constexpr double steps[] = {0.3, 5.0, 7.0, 13.7, 200.0};

std::uint64_t bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

class ReportOracle : public testing::Test {
 protected:
  // The report's rows against the model's, as text, and each position bit for bit: the
  // program's sine and cosine are the correctly rounded ones the model takes.
  void check(double rod, double radius, double step) {
    SweepState sweep;
    std::ostringstream err;
    StringSink report;
    ASSERT_TRUE(format_report(report, Parameters{rod, radius, step}, sweep, err));
    const std::string head = "        A        X        Z\r\n\r\n";
    const std::size_t table = report.text.find(head);
    ASSERT_NE(table, std::string::npos);
    std::string rows;
    std::string domain_lines;
    const Parameters parameters{rod, radius, step};
    for (double a = 0.0; a <= 180.0; a = modelled_next_angle(a, step)) {
      const Modelled m = modelled_position(rod, radius, a);
      rows += row_text(a, m.x, m.z);
      domain_lines += m.negative_radicand ? "sqrt: DOMAIN error\r\n" : "";
      SweepState alone;
      std::ostringstream alone_err;
      const PinPosition got = pin_position(a, parameters, alone, alone_err);
      ASSERT_EQ(bits(alone.sin_angle), bits(m.sine)) << std::hexfloat << "sine at a=" << a;
      ASSERT_EQ(bits(alone.cos_angle), bits(m.cosine)) << std::hexfloat << "cosine at a=" << a;
      ASSERT_EQ(bits(got.gudgeon_x), bits(m.x))
          << std::hexfloat << "X at L=" << rod << " r=" << radius << " a=" << a;
      ASSERT_EQ(bits(got.gudgeon_z), bits(m.z))
          << std::hexfloat << "Z at L=" << rod << " r=" << radius << " a=" << a;
      ++positions_;
    }
    ASSERT_EQ(report.text.substr(table + head.size()), rows)
        << "L=" << rod << " r=" << radius << " step=" << step;
    EXPECT_EQ(err.str(), domain_lines) << "L=" << rod << " r=" << radius << " step=" << step;
  }
  void TearDown() override { std::cout << positions_ << " positions bit for bit\n"; }
  long positions_ = 0;
};

TEST_F(ReportOracle, EveryRowMatchesTheModel) {
  for (const Mechanism& m : mechanisms) {
    for (const double step : steps) {
      check(m.rod, m.radius, step);
    }
  }
}

TEST_F(ReportOracle, FineStepsMatchToo) {
  check(2.4, 0.6, 0.001);
  check(0.5, 1.0, 0.001);
}

TEST(PinPositionAccuracy, AgreesWithHighPrecisionToAFewUnitsOfTheLargestTerm) {
  for (const Mechanism& m : mechanisms) {
    const Parameters p{m.rod, m.radius, 1.0};
    SweepState sweep;
    std::ostringstream err;
    for (double a = 0.0; a <= 180.0; a += 1.0) {
      const PinPosition got = pin_position(a, p, sweep, err);
      const double argument = a * degrees_to_radians;
      const HighPrecision exact = high_precision_position(m.rod, m.radius, argument);
      const double scale = std::fabs(m.rod) + std::fabs(m.radius);
      // The double sine and cosine and one rounding per stored value: a few ulp of scale;
      // near a zero radicand the root magnifies the radicand's rounding, by at most sqrt.
      const double radicand_error = 4 * DBL_EPSILON * scale * scale;
      const double root = std::sqrt(std::max(exact.radicand, 0.0));
      const double root_error = std::min(std::sqrt(radicand_error), radicand_error / root);
      const double tolerance = 8 * DBL_EPSILON * scale + root_error + 1e-300;
      EXPECT_NEAR(got.gudgeon_x, exact.x, tolerance)
          << "L=" << m.rod << " r=" << m.radius << " a=" << a;
      EXPECT_NEAR(got.gudgeon_z, exact.z, tolerance)
          << "L=" << m.rod << " r=" << m.radius << " a=" << a;
    }
  }
}

}  // namespace
}  // namespace gudgeon
