// The correctly rounded arcsine against MPFR: every argument of the CSV's rod angle over
// the reference sweeps, millions of random ones with the fast path's estimate measured
// against its bound, the edges, and the slow path on its own from poor first guesses.
#include "kinematics/trig/asin.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_motion_steps.h"
#include "kinematics/pin_position.h"
#include "tests/kinematics/mechanism.h"
#include "tests/kinematics/sin_cos_oracle.h"

namespace gudgeon {
namespace {

// Under an emulator (the cross build) the random runs are this many times shorter.
constexpr int argument_divisor = GUDGEON_TEST_ARGUMENT_DIVISOR;

using testing_support::hex;
using testing_support::Oracle;

bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
         (std::isnan(a) && std::isnan(b));
}

// Checks one argument, and (with `measure`, on the fast path's domain) that its estimate is
// within its bound; the ratio of error to bound goes to `worst`.
void check(Oracle& oracle, double x, int& failures, double& worst, bool measure = true) {
  const double got = correct_asin(x);
  const double want = oracle.nearest_asin(x);
  if (!same(got, want) && failures++ < 5)
    ADD_FAILURE() << "asin(" << hex(x) << ") = " << hex(got) << ", nearest " << hex(want);
  const double a = std::fabs(x);
  if (measure && a >= 0x1p-26 && a < 1.0) {
    const auto e = trig_detail::asin_estimate(a);
    if (e)
      worst = std::max(worst, oracle.asin_error(a, e->value) / e->error);
  }
}

// The rod angle's arguments as the CSV forms them, over the reference sweeps and more.
TEST(AsinSweep, EveryRodAngleArgumentOfTheReferenceSweepsIsCorrectlyRounded) {
  std::vector<Parameters> sets;
  for (const testing_support::ReferenceCase& c : testing_support::reference_cases())
    sets.push_back(testing_support::mechanism(c.rod, c.radius, c.step));
  ASSERT_GE(sets.size(), 10u);
  // Fine sweeps of a usual engine and of one whose rod reaches square to the crank.
  sets.push_back(testing_support::mechanism(2.4, 0.6, argument_divisor == 1 ? 0.001 : 0.1));
  sets.push_back(testing_support::mechanism(1.0, 0.999, argument_divisor == 1 ? 0.01 : 0.5));

  Oracle oracle;
  std::int64_t checked = 0;
  int failures = 0;
  double worst = 0.0;
  for (const Parameters& p : sets) {
    SweepState sweep;
    std::int64_t domain_errors = 0;
    for (double angle = sweep_start_deg; angle <= sweep_end_deg;
         angle = advance_crank_angle(angle, p.angle_step)) {
      pin_position(angle, p, sweep, domain_errors);
      // SoftExtended: the x87's bits on every machine, as the program's own type gives them.
      (void)pin_motion_steps<SoftExtended>(p.rod_length, p.crank_radius, sweep.sin_angle,
                                           sweep.cos_angle, [&](double x) {
                                             check(oracle, x, failures, worst);
                                             ++checked;
                                             return 0.0;
                                           });
    }
  }
  std::printf("%lld rod angle arguments, largest fast-path error %.3g of its bound\n",
              static_cast<long long>(checked), worst);
  EXPECT_GT(checked, 4000);
  EXPECT_EQ(failures, 0);
  EXPECT_LT(worst, 1.0);
}

// A fixed seed per case, printed: uniform over [-1, 1], magnitudes of every scale down to
// 2^-40, and the neighbourhood of 1, where the derivative grows without bound.
class AsinRandom : public testing::TestWithParam<int> {};

TEST_P(AsinRandom, ArgumentsAreCorrectlyRoundedAndWithinTheFastBound) {
  const std::uint64_t seed = 20261225 + static_cast<std::uint64_t>(GetParam());
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 0);
  std::uniform_int_distribution<int> closeness(1, 53);
  Oracle oracle;
  const int count = 500'000 / argument_divisor;
  int failures = 0;
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    double x = uniform(random);
    if (i % 4 == 1)
      x = std::ldexp(x, exponent(random));
    else if (i % 4 == 2)
      x = std::copysign(1.0 - std::ldexp(std::fabs(x), -closeness(random)), x);
    // The exact error at 200 bits costs most of the time: measured on a quarter.
    check(oracle, x, failures, worst, i % 4 == 3);
  }
  std::printf("largest fast-path error: %.3g of its bound\n", worst);
  EXPECT_EQ(failures, 0);
  EXPECT_LT(worst, 1.0);
}
INSTANTIATE_TEST_SUITE_P(Seeds, AsinRandom, testing::Range(0, 6));

TEST(AsinEdges, SpecialValuesAndTheEndsOfEachPath) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    double want;
  } fixed[] = {
      {0.0, 0.0},
      {-0.0, -0.0},
      {1.0, 0x1.921fb54442d18p+0},
      {-1.0, -0x1.921fb54442d18p+0},
      {std::nextafter(1.0, 2.0), nan},
      {-std::nextafter(1.0, 2.0), nan},
      {inf, nan},
      {-inf, nan},
      {nan, nan},
      {0x1p-1074, 0x1p-1074},
      {-0x1p-1022, -0x1p-1022},
      {0.5, 0x1.0c152382d7366p-1},  // pi/6
  };
  for (const auto& c : fixed)
    EXPECT_TRUE(same(correct_asin(c.x), c.want)) << hex(c.x) << ": " << hex(correct_asin(c.x));

  // Either side of the tiny cut-off, of the first guess's change of formula, and of 1.
  Oracle oracle;
  int failures = 0;
  double worst = 0.0;
  for (const double centre : {0x1p-26, 0x1p-27, 0.5, 1.0, 0x1p-9, 0x1.921fb54442d18p-1}) {
    double up = centre;
    double down = centre;
    for (int i = 0; i < 200; ++i) {
      up = std::nextafter(up, 2.0);
      down = std::nextafter(down, 0.0);
      for (const double x : {up, down, -up, -down})
        check(oracle, x, failures, worst);
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_LT(worst, 1.0);
}

// The slow path decides alone from guesses some doubles away on either side, so what the
// fast path leaves it (values near a midpoint) does not rest on the fast path's guess.
TEST(AsinExact, FindsTheNearestFromGuessesOnEitherSide) {
  std::mt19937_64 random(20261226);
  std::printf("seed 20261226\n");
  std::uniform_real_distribution<double> uniform(0x1p-26, 1.0);
  Oracle oracle;
  int failures = 0;
  const int count = 4000 / argument_divisor;
  for (int i = 0; i < count; ++i) {
    double a = uniform(random);
    if (i % 3 == 0)
      a = 1.0 - std::ldexp(a, -static_cast<int>(random() % 50));
    a = std::max(a, 0x1p-26);
    const double want = oracle.nearest_asin(a);
    const std::int64_t offset = static_cast<std::int64_t>(random() % 7) - 3;
    double guess = std::bit_cast<double>(std::bit_cast<std::int64_t>(want) + offset);
    const double got = trig_detail::exact_asin(a, guess);
    if (!same(got, want) && failures++ < 5)
      ADD_FAILURE() << "a = " << hex(a) << " from " << hex(guess) << ": " << hex(got)
                    << ", nearest " << hex(want);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace gudgeon
