// Every number of the report against an evaluation written independently of the program:
// once with the same extended intermediates (the printed text must match exactly) and once
// in 200-bit MPFR arithmetic (the values must agree to a few units in the last place).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "kinematics/pin_position.h"
#include "kinematics/report.h"
#include "tests/support/temp_dir.h"

namespace gudgeon {
namespace {

constexpr bool have_x87_extended = LDBL_MANT_DIG == 64;

struct Reference {
  double x;
  double z;
};

// The double nearest sin or cos of x: MPFR rounds correctly in the target precision.
double nearest(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  mpfr_t a, r;
  mpfr_inits2(53, a, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(a, x, MPFR_RNDN);
  f(r, a, MPFR_RNDN);
  const double d = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clears(a, r, static_cast<mpfr_ptr>(nullptr));
  return d;
}

// Each operation spelled out; the casts are the only roundings to double.
Reference extended_reference(double rod, double radius, double angle_deg) {
  const double factor = 3.1415926535898 / 180.0;
  const long double scaled = static_cast<long double>(angle_deg) * static_cast<long double>(factor);
  const double argument = static_cast<double>(scaled);
  const double sine = nearest(mpfr_sin, argument);
  const double cosine = nearest(mpfr_cos, argument);
  long double subtrahend = static_cast<long double>(radius) * static_cast<long double>(radius);
  subtrahend = subtrahend * static_cast<long double>(sine);
  subtrahend = subtrahend * static_cast<long double>(sine);
  const long double rod_squared = static_cast<long double>(rod) * static_cast<long double>(rod);
  const double radicand = static_cast<double>(rod_squared - subtrahend);
  const double root = radicand < 0.0 ? 0.0 : std::sqrt(radicand);
  const long double sum =
      static_cast<long double>(radius) * static_cast<long double>(cosine) + root;
  const double x = static_cast<double>(sum);
  const long double top = static_cast<long double>(radius) + static_cast<long double>(rod);
  return {x, static_cast<double>(top - static_cast<long double>(x))};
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

class ReportOracle : public testing::Test {
 protected:
  std::string report_for(double rod, double radius, double step) {
    SweepState sweep;
    std::ostringstream err;
    StringSink report;
    EXPECT_TRUE(format_report(report, Parameters{rod, radius, step}, sweep, err));
    return report.text;
  }
  std::string expected_rows(double rod, double radius, double step) {
    std::string rows;
    for (double a = 0.0; a <= 180.0;
         a = static_cast<double>(static_cast<long double>(a) + static_cast<long double>(step))) {
      const Reference r = extended_reference(rod, radius, a);
      rows += row_text(a, r.x, r.z);
    }
    return rows;
  }
  void check(double rod, double radius, double step) {
    const std::string report = report_for(rod, radius, step);
    const std::string head = "        A        X        Z\r\n\r\n";
    const std::size_t table = report.find(head);
    ASSERT_NE(table, std::string::npos);
    const std::string rows = report.substr(table + head.size());
    ASSERT_EQ(rows, expected_rows(rod, radius, step))
        << "L=" << rod << " r=" << radius << " step=" << step;
  }
  testing_support::TempDir dir_;
};

TEST_F(ReportOracle, EveryRowMatchesTheIndependentExtendedEvaluation) {
  if (!have_x87_extended)
    GTEST_SKIP() << "needs x87 extended long double";
  for (const Mechanism& m : mechanisms) {
    for (const double step : steps) {
      check(m.rod, m.radius, step);
    }
  }
}

TEST_F(ReportOracle, FineStepsMatchToo) {
  if (!have_x87_extended)
    GTEST_SKIP() << "needs x87 extended long double";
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
