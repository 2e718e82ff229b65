// The correctly rounded sine and cosine against MPFR: every argument of the reference
// sweeps, millions of random ones, the committed hard cases nearest a midpoint, the edges
// of the fast path's table and range, and the slow path on its own.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_position.h"
#include "kinematics/trig/sin_cos.h"
#include "kinematics/trig/sin_cos_exact.h"
#include "kinematics/trig/sin_cos_fast.h"
#include "tests/kinematics/mechanism.h"
#include "tests/kinematics/sin_cos_oracle.h"

namespace gudgeon {
namespace {

using testing_support::hex;
using testing_support::Oracle;
using testing_support::rounds_correctly;
using trig_detail::DoubleDouble;

// Under an emulator (the cross build) the random runs are this many times shorter.
constexpr int argument_divisor = GUDGEON_TEST_ARGUMENT_DIVISOR;

double next_up(double x) {
  return std::nextafter(x, std::numeric_limits<double>::infinity());
}

TEST(SinCosTable, IsWhatTheExactPathMakesAndWithin2ToTheMinus107) {
  Oracle oracle;
  for (int j = 0; j < trig_detail::table_rows; ++j) {
    const double x = j / static_cast<double>(trig_detail::table_per_unit);
    const trig_detail::TableRow& row = trig_detail::sin_cos_table[j];
    const trig_detail::ExactPair exact = trig_detail::exact_sin_cos_pair(x);
    EXPECT_EQ(row.sine.hi, exact.sine.hi) << j;
    EXPECT_EQ(row.sine.lo, exact.sine.lo) << j;
    EXPECT_EQ(row.cosine.hi, exact.cosine.hi) << j;
    EXPECT_EQ(row.cosine.lo, exact.cosine.lo) << j;
    const SinCos nearest = oracle.nearest(x);
    EXPECT_EQ(row.sine.hi, nearest.sine) << j;
    EXPECT_EQ(row.cosine.hi, nearest.cosine) << j;
    EXPECT_LE(oracle.error(x, row.sine, true), 0x1p-107) << j;
    EXPECT_LE(oracle.error(x, row.cosine, false), 0x1p-107) << j;
  }
}

// The sweep as the program runs it, from the steps of the reference reports and more:
// pin_position's own sine and cosine of the argument it forms.
TEST(SinCosSweep, EveryArgumentOfTheReferenceSweepsIsCorrectlyRounded) {
  std::vector<double> steps;
  for (const testing_support::ReferenceCase& c : testing_support::reference_cases())
    steps.push_back(c.step);
  ASSERT_GE(steps.size(), 10u);
  // Steps the sweeps of the other tests and of the bench use, and a fine one.
  for (const double step : {0.01, 0.25, 1.0 / 3.0, 7.5, 45.0, 90.0, 179.0, 180.0})
    steps.push_back(step);
  if (argument_divisor == 1)
    steps.push_back(0.001);

  Oracle oracle;
  std::int64_t checked = 0;
  for (const double step : steps) {
    SCOPED_TRACE("step " + std::to_string(step));
    SweepState sweep;
    std::ostringstream err;
    int failures = 0;
    run_sweep(
        testing_support::mechanism(2.4, 0.6, step), sweep, err,
        [&](double angle, const PinPosition&) {
          const double argument = static_cast<double>(SoftExtended(angle) * degrees_to_radians);
          const SinCos want = oracle.nearest(argument);
          if ((sweep.sin_angle != want.sine || sweep.cos_angle != want.cosine) && failures++ < 5)
            ADD_FAILURE() << "angle " << hex(angle) << " argument " << hex(argument);
          ++checked;
        });
  }
  std::printf("%lld sweep arguments\n", static_cast<long long>(checked));
}

// A fixed seed per case, printed; uniform arguments over the range, either sign, and the
// fast path's estimate measured against its bound on the same arguments.
class SinCosRandom : public testing::TestWithParam<int> {};

TEST_P(SinCosRandom, ArgumentsUpTo4AreCorrectlyRoundedAndWithinTheFastBound) {
  const std::uint64_t seed = 20261225 + static_cast<std::uint64_t>(GetParam());
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  // The sweep's range [0, pi] and a little past it to 4; 1 in 16 from the whole range of
  // exponents below 4.
  std::uniform_real_distribution<double> uniform(0.0, 4.0);
  std::uniform_int_distribution<int> exponent(-30, 1);
  Oracle oracle;
  const int count = 400'000 / argument_divisor;
  double worst = 0.0;
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    double x = uniform(random);
    if (i % 16 == 15)
      x = std::ldexp(1.0 + x / 4.0, exponent(random));
    if (i % 2 == 1)
      x = -x;
    const auto result = rounds_correctly(oracle, x);
    if (!result && failures++ < 5)
      ADD_FAILURE() << result.message();
    const double a = std::fabs(x);
    if (a >= 0x1p-27) {
      const trig_detail::FastEstimate e = trig_detail::fast_sin_cos(a);
      worst = std::max({worst, oracle.error(a, e.sine, true) / e.sine_error,
                        oracle.error(a, e.cosine, false) / e.cosine_error});
    }
  }
  std::printf("largest fast-path error: %.3g of its bound\n", worst);
  EXPECT_LT(worst, 1.0);
  EXPECT_EQ(failures, 0);
}
INSTANTIATE_TEST_SUITE_P(Seeds, SinCosRandom, testing::Range(0, 8));

struct HardCase {
  double argument;
  bool sine;
};

std::vector<HardCase> hard_cases() {
  std::vector<HardCase> cases;
  std::ifstream file(GUDGEON_SOURCE_DIR "/tests/fixtures/sin_cos_hard_cases.txt");
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string argument, function;
    fields >> argument >> function;
    cases.push_back({std::strtod(argument.c_str(), nullptr), function == "sin"});
  }
  return cases;
}

// Found by bench/sin_cos_search: the arguments whose sine or cosine lies nearest a midpoint
// between two doubles, each no more than 2^-20 of an ulp from it.
TEST(SinCosHardCases, EveryCommittedCaseIsCorrectlyRoundedAndStillHard) {
  const std::vector<HardCase> cases = hard_cases();
  ASSERT_GE(cases.size(), 100u) << "tests/fixtures/sin_cos_hard_cases.txt";
  Oracle oracle;
  for (const HardCase& c : cases) {
    const double x = c.argument;
    EXPECT_TRUE(rounds_correctly(oracle, x));
    const SinCos exact = trig_detail::exact_sin_cos(x);
    const SinCos nearest = oracle.nearest(x);
    EXPECT_EQ(exact.sine, nearest.sine) << hex(x);
    EXPECT_EQ(exact.cosine, nearest.cosine) << hex(x);
    // How near a midpoint: what the nearest double leaves, against the gap on that side.
    const double h = c.sine ? nearest.sine : nearest.cosine;
    const double rest = oracle.signed_error(x, h, c.sine);
    const double toward = rest > 0.0 ? std::numeric_limits<double>::infinity()
                                     : -std::numeric_limits<double>::infinity();
    const double gap = std::fabs(std::nextafter(h, toward) - h);
    EXPECT_LT(0.5 - std::fabs(rest) / gap, 0x1p-20) << hex(x);
  }
}

// Near pi/2 and pi the sine of the distance takes over from the absolute bound: within its
// relative bound on runs of consecutive doubles about both, the sweep's 90 and 180 degrees.
TEST(SinCosNearZeros, TheSineOfTheDistanceIsWithinItsBound) {
  Oracle oracle;
  double worst = 0.0;
  for (const int k : {1, 2}) {
    for (const double centre : {k * 1.5707963267948966, k * 90 * degrees_to_radians}) {
      double x = centre;
      for (int i = 0; i < 3000 / argument_divisor; ++i)
        x = std::nextafter(x, 0.0);
      for (int i = 0; i < 6000 / argument_divisor; ++i, x = next_up(x)) {
        const trig_detail::SmallEstimate e = trig_detail::sine_of_distance(k, x);
        worst = std::max(worst, oracle.error(x, e.value, k == 2) / e.error);
      }
    }
  }
  // And at the ends of the neighbourhood, 2^-11 away.
  for (const int k : {1, 2}) {
    for (const double x : {k * 1.5707963267948966 - 0x1p-11, k * 1.5707963267948966 + 0x1p-11}) {
      const trig_detail::SmallEstimate e = trig_detail::sine_of_distance(k, x);
      worst = std::max(worst, oracle.error(x, e.value, k == 2) / e.error);
    }
  }
  std::printf("largest error near the zeros: %.3g of its bound\n", worst);
  EXPECT_LT(worst, 1.0);
}

// Where the results are small (near pi/2 and pi) the fast path's absolute bound cannot
// decide and the sine of the distance or the slow path answers: these runs of consecutive
// doubles make them answer often.
TEST(SinCosSlowPath, AnswersCorrectlyWhereTheFastBoundCannotDecide) {
  Oracle oracle;
  int undecided = 0;
  for (const double centre :
       {1.5707963267948966, 3.141592653589793, 90 * degrees_to_radians, 180 * degrees_to_radians,
        0x1p-27, 0.5 / trig_detail::table_per_unit}) {
    double x = centre;
    for (int i = 0; i < 2000 / argument_divisor; ++i)
      x = std::nextafter(x, 0.0);
    for (int i = 0; i < 4000 / argument_divisor; ++i, x = next_up(x)) {
      EXPECT_TRUE(rounds_correctly(oracle, x));
      const trig_detail::FastEstimate e = trig_detail::fast_sin_cos(x);
      if (!trig_detail::certain_rounding(e.sine, e.sine_error) ||
          !trig_detail::certain_rounding(e.cosine, e.cosine_error))
        ++undecided;
    }
  }
  std::printf("%d arguments the table estimate could not decide\n", undecided);
  EXPECT_GT(undecided, 1000 / argument_divisor);
}

TEST(SinCosSlowPath, IsCorrectlyRoundedOnItsOwnUpTo4) {
  std::mt19937_64 random(20261226);
  std::printf("seed 20261226\n");
  std::uniform_real_distribution<double> uniform(0x1p-27, 4.0);
  Oracle oracle;
  for (int i = 0; i < 20'000 / argument_divisor; ++i) {
    const double x = uniform(random);
    const SinCos exact = trig_detail::exact_sin_cos(x);
    const SinCos nearest = oracle.nearest(x);
    ASSERT_EQ(exact.sine, nearest.sine) << hex(x);
    ASSERT_EQ(exact.cosine, nearest.cosine) << hex(x);
  }
}

// Past 4 every argument goes through the exact reduction modulo 2 pi.
TEST(SinCosSlowPath, LargeArgumentsOfEveryExponentAreCorrectlyRounded) {
  std::mt19937_64 random(20261227);
  std::printf("seed 20261227\n");
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(2, 1023);
  Oracle oracle;
  for (int i = 0; i < 3000 / argument_divisor; ++i) {
    double x = std::ldexp(significand(random), exponent(random));
    if (i % 2)
      x = -x;
    ASSERT_TRUE(rounds_correctly(oracle, x));
  }
  for (const double x : {std::numeric_limits<double>::max(), 0x1.0p+1023, 4.0, next_up(4.0), 5.0,
                         6.283185307179586, 1e22, 0x1.5d3cc3c7ea4e9p+970, 355.0, 103993.0})
    EXPECT_TRUE(rounds_correctly(oracle, x));
}

// The reduction behind the large arguments' fast estimate, against x modulo pi at 1400 bits.
TEST(SinCosReduction, LeavesTheRemainderModuloPiWithin2ToTheMinus100) {
  std::mt19937_64 random(20261228);
  std::printf("seed 20261228\n");
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(2, 1023);
  mpfr_t pi, x, quotient, remainder;
  mpfr_inits2(1400, pi, x, quotient, remainder, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(pi, MPFR_RNDN);
  for (int i = 0; i < 5000 / argument_divisor; ++i) {
    const double a = i == 0 ? next_up(4.0) : std::ldexp(significand(random), exponent(random));
    const trig_detail::ReducedArgument r = trig_detail::reduce_argument(a);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_div(quotient, x, pi, MPFR_RNDN);
    mpfr_floor(quotient, quotient);
    mpfr_fms(remainder, quotient, pi, x, MPFR_RNDN);  // q pi - x
    mpfr_add_d(remainder, remainder, r.angle.hi, MPFR_RNDN);
    mpfr_add_d(remainder, remainder, r.angle.lo, MPFR_RNDN);
    ASSERT_LE(std::fabs(mpfr_get_d(remainder, MPFR_RNDN)), 0x1p-100) << hex(a);
    ASSERT_EQ(
        r.flipped, mpfr_integer_p(quotient) &&
                       [&] {
                         mpfr_t half;
                         mpfr_init2(half, 1400);
                         mpfr_div_2ui(half, quotient, 1, MPFR_RNDN);
                         const bool odd = !mpfr_integer_p(half);
                         mpfr_clear(half);
                         return odd;
                       }())
        << hex(a);
  }
  mpfr_clears(pi, x, quotient, remainder, static_cast<mpfr_ptr>(nullptr));
}

// Table rows and the midpoints between them, where the remainder t is largest or changes
// sign and nearbyint has ties; the tiny-argument shortcut's edge; 4 and beyond; the
// specials.
TEST(SinCosEdges, TableEdgesTinyArgumentsAndSpecialValues) {
  Oracle oracle;
  const int step = argument_divisor == 1 ? 1 : 16;
  for (int j = 0; j <= 2 * trig_detail::table_rows - 2; j += step) {
    const double centre = j / (2.0 * trig_detail::table_per_unit);
    double x = centre;
    for (int i = 0; i < 3; ++i)
      x = std::nextafter(x, 0.0);
    for (int i = 0; i < 7; ++i, x = next_up(x))
      EXPECT_TRUE(rounds_correctly(oracle, x));
  }
  for (const double x :
       {0x1p-27, std::nextafter(0x1p-27, 0.0), 0x1p-26, std::nextafter(0x1p-26, 0.0), 0x1.8p-27,
        1e-300, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), 0.0,
        -0.0, 4.0, std::nextafter(4.0, 0.0), -4.0, 1.0, -1.0})
    EXPECT_TRUE(rounds_correctly(oracle, x));
  EXPECT_TRUE(std::signbit(sin_cos(-0.0).sine));
  for (const double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(sin_cos(x).sine)) << x;
    EXPECT_TRUE(std::isnan(sin_cos(x).cosine)) << x;
  }
}

// The rounding test: accepts only when no value within the bound rounds elsewhere, also
// where the gap below a power of two is half the gap above.
TEST(SinCosRoundingTest, DecidesOnlyWhenTheWholeIntervalRoundsAlike) {
  struct Case {
    DoubleDouble value;
    double error;
    bool decided;
  };
  const double ulp1 = 0x1p-52;  // above 1; below 1 the gap is 2^-53
  const Case cases[] = {
      {{1.0, 0.0}, 0x1p-88, true},
      {{1.0, 0.5 * ulp1 - 0x1p-87}, 0x1p-88, true},
      {{1.0, 0.5 * ulp1 - 0x1p-88}, 0x1p-88, false},  // reaches the midpoint above
      {{1.0, -0.25 * ulp1 + 0x1p-87}, 0x1p-88, true},
      {{1.0, -0.25 * ulp1 + 0x1p-88}, 0x1p-88, false},  // the narrow gap below 1
      {{-1.0, 0.25 * ulp1 - 0x1p-87}, 0x1p-88, true},
      {{-1.0, 0.25 * ulp1 - 0x1p-88}, 0x1p-88, false},
      {{0.75, 0.5 * 0x1p-53 - 0x1p-90}, 0x1p-88, false},
      {{0.75, 0.5 * 0x1p-53 - 0x1p-86}, 0x1p-88, true},
      {{0x1p-60, 0.0}, 0x1p-88, false},  // the bound spans more than an ulp
      {{0.0, 0x1p-80}, 0x1p-88, false},
  };
  for (const Case& c : cases) {
    const std::optional<double> r = trig_detail::certain_rounding(c.value, c.error);
    EXPECT_EQ(r.has_value(), c.decided) << hex(c.value.hi) << " + " << hex(c.value.lo);
    if (r) {
      EXPECT_EQ(*r, c.value.hi);
    }
  }
}

}  // namespace
}  // namespace gudgeon
