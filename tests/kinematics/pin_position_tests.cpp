#include "kinematics/pin_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/kinematics/mechanism.h"
#include "tests/kinematics/step_name.h"

namespace gudgeon {
namespace {

using testing_support::step_name;

using testing_support::mechanism;

TEST(PinPosition, DegreesToRadiansIsPiOf13DigitsOver180) {
  EXPECT_EQ(degrees_to_radians, 3.1415926535898 / 180.0);
  // Not pi/180: eleven units in the last place above it.
  const double nearest = 0.017453292519943295;
  double up = nearest;
  for (int i = 0; i < 11; ++i)
    up = std::nextafter(up, 1.0);
  EXPECT_EQ(degrees_to_radians, up);
}

TEST(PinPosition, TopDeadCentreOfTheDefaultsLeavesTheRoundingErrorOfRPlusL) {
  SweepState sweep;
  std::ostringstream err;
  const PinPosition p = pin_position(0.0, mechanism(2.4, 0.6), sweep, err);
  EXPECT_EQ(p.gudgeon_x, 3.0);
  EXPECT_EQ(p.gudgeon_z, -1.1102230246251565e-16);
  EXPECT_EQ(sweep.sin_angle, 0.0);
  EXPECT_EQ(sweep.cos_angle, 1.0);
  EXPECT_EQ(err.str(), "");
}

// Expected values from MPFR, each extended step rounded to 64 bits and each stored value to
// double (the model of report_oracle_tests), written out so that every build checks them.
// 90 * F is a little above pi/2: the cosine there is a small negative number.
constexpr double cos_of_ninety = -0x1.f72cece675d2p-49;

TEST(PinPosition, QuarterAndHalfTurnOfTheDefaults) {
  SweepState sweep;
  std::ostringstream err;
  const PinPosition quarter = pin_position(90.0, mechanism(2.4, 0.6), sweep, err);
  EXPECT_EQ(sweep.sin_angle, 1.0);
  EXPECT_EQ(sweep.cos_angle, cos_of_ninety);
  EXPECT_EQ(quarter.gudgeon_x, 0x1.2971f372f95b1p+1);  // 2.323790007724448
  EXPECT_EQ(quarter.gudgeon_z, 0x1.5a3832341a93bp-1);  // 0.6762099922755519

  const PinPosition half = pin_position(180.0, mechanism(2.4, 0.6), sweep, err);
  // 180 * F is 3.1415926535898, not pi, so the sine is tiny but not zero.
  EXPECT_EQ(sweep.sin_angle, -0x1.f72cece675d2p-48);
  EXPECT_EQ(sweep.cos_angle, -1.0);
  EXPECT_EQ(half.gudgeon_x, 0x1.cccccccccccccp+0);  // 1.8 less an ulp
  EXPECT_EQ(half.gudgeon_z, 0x1.3333333333334p+0);  // 1.2 and an ulp
  EXPECT_EQ(err.str(), "");
}

TEST(PinPosition, RodEqualToRadiusAtNinetyDegreesHasAZeroRootAndNoMessage) {
  SweepState sweep;
  std::ostringstream err;
  const PinPosition p = pin_position(90.0, mechanism(1.0, 1.0), sweep, err);
  EXPECT_EQ(sweep.sin_angle, 1.0);
  // L^2 - r^2 is exactly 0: X is the cosine alone, Z is 2 less that.
  EXPECT_EQ(p.gudgeon_x, cos_of_ninety);
  EXPECT_EQ(p.gudgeon_z, 0x1.0000000000008p+1);
  EXPECT_EQ(err.str(), "");
}

TEST(PinPosition, NegativeRadicandWritesOneDomainLineAndUsesAZeroRoot) {
  SweepState sweep;
  std::ostringstream err;
  const PinPosition p = pin_position(90.0, mechanism(0.5, 1.0), sweep, err);
  EXPECT_EQ(err.str(), "sqrt: DOMAIN error\r\n");
  EXPECT_EQ(p.gudgeon_x, cos_of_ninety);
  EXPECT_EQ(p.gudgeon_z, 0x1.800000000001p+0);  // 1.5 less the cosine
}

TEST(PinPosition, ShortRodWritesTheDomainLineAtEveryAffectedStepOfEverySweep) {
  // L = 0.5, r = 1: no real position where |sin a| > 0.5, from 35 to 145 degrees; and at 30,
  // since 30 * F is above pi/6, but not at 150, which is below 5 pi/6: 24 steps of 37.
  const Parameters p = mechanism(0.5, 1.0, 5.0);
  SweepState sweep;
  std::ostringstream err;
  int steps = 0;
  run_sweep(p, sweep, err, [&](double, const PinPosition&) { ++steps; });
  std::string lines;
  for (int i = 0; i < 24; ++i)
    lines += "sqrt: DOMAIN error\r\n";
  EXPECT_EQ(steps, 37);
  EXPECT_EQ(err.str(), lines);
  run_sweep(p, sweep, err, [](double, const PinPosition&) {});
  EXPECT_EQ(err.str(), lines + lines);
}

struct SweepCase {
  double step;
  int steps;
  double last;
};

class SweepLength : public testing::TestWithParam<SweepCase> {};

TEST_P(SweepLength, FollowsTheRepeatedAddition) {
  const SweepCase c = GetParam();
  std::vector<double> angles;
  SweepState sweep;
  std::ostringstream err;
  run_sweep(mechanism(2.4, 0.6, c.step), sweep, err,
            [&](double a, const PinPosition&) { angles.push_back(a); });
  ASSERT_EQ(static_cast<int>(angles.size()), c.steps);
  EXPECT_EQ(angles.front(), 0.0);
  EXPECT_EQ(angles.back(), c.last);
  // The sweep leaves the first angle above 180 behind.
  EXPECT_GT(sweep.crank_angle, 180.0);
  EXPECT_EQ(sweep.crank_angle, advance_crank_angle(c.last, c.step));
  EXPECT_EQ(sweep_step_count(c.step, 10'000'000), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Steps, SweepLength,
                         testing::Values(SweepCase{5.0, 37, 180.0}, SweepCase{7.0, 26, 175.0},
                                         SweepCase{0.1, 1801, 179.99999999999406},
                                         SweepCase{0.3, 600, 179.7000000000011},
                                         SweepCase{200.0, 1, 0.0}, SweepCase{180.0, 2, 180.0},
                                         SweepCase{INFINITY, 1, 0.0}),
                         [](const testing::TestParamInfo<SweepCase>& info) {
                           return step_name(info.param.step);
                         });

TEST(SweepLength, ThreeTenthsMissesOneEightyByOneRounding) {
  EXPECT_EQ(advance_crank_angle(179.7000000000011, 0.3), 180.0000000000011);
}

TEST(SweepStepCount, RefusesStepsThatNeverEndOrTakeTooLong) {
  EXPECT_EQ(sweep_step_count(0.0, 10'000'000), std::nullopt);
  EXPECT_EQ(sweep_step_count(-5.0, 10'000'000), std::nullopt);
  EXPECT_EQ(sweep_step_count(NAN, 10'000'000), std::nullopt);
  EXPECT_EQ(sweep_step_count(1e-300, 10'000'000), std::nullopt);
  // A step too small to change 180 any more would loop for ever.
  EXPECT_EQ(sweep_step_count(1e-14, 10'000'000), std::nullopt);
  EXPECT_EQ(sweep_step_count(1.0, 180), std::nullopt);
  EXPECT_EQ(sweep_step_count(1.0, 181), 181);
}

// The shortcut that spares the counting run must answer as the count does: on the special
// steps, and on steps drawn (fixed seed) about the boundary between `limit` and one more
// step, both where its bounds decide and inside their margin, where it counts.
TEST(SweepStepAccepted, AnswersAsTheCountDoes) {
  const std::tuple<double, std::int64_t> special[] = {{0.0, 10'000'000},
                                                      {-5.0, 10'000'000},
                                                      {NAN, 10'000'000},
                                                      {1e-300, 10'000'000},
                                                      {INFINITY, 10'000'000},
                                                      {200.0, 1},
                                                      {200.0, 0},
                                                      {180.0, 2},
                                                      {180.0, 1},
                                                      {1.0, 180},
                                                      {1.0, 181},
                                                      {0.3, 600},
                                                      {0.3, 599},
                                                      {1.8e-3, 100'001},
                                                      {1.8e-3, 100'000}};
  for (const auto& [step, limit] : special) {
    EXPECT_EQ(sweep_step_accepted(step, limit), sweep_step_count(step, limit).has_value())
        << "step " << step << ", limit " << limit;
  }
  std::mt19937_64 random(20261225);
  for (const std::int64_t limit : {10, 1000, 20'000}) {
    const double boundary = 180.0 / static_cast<double>(limit);
    const int draws = limit > 1000 ? 20 : 500;
    for (const double spread : {1e-6, 1e-11}) {
      std::uniform_real_distribution<double> off(-spread, spread);
      int accepted = 0;
      for (int i = 0; i < draws; ++i) {
        const double step = boundary * (1 + off(random));
        const bool counted = sweep_step_count(step, limit).has_value();
        ASSERT_EQ(sweep_step_accepted(step, limit), counted)
            << std::hexfloat << "step " << step << ", limit " << limit;
        accepted += counted;
      }
      EXPECT_GT(accepted, 0) << "limit " << limit << ": no draw on the accepted side";
      EXPECT_LT(accepted, draws) << "limit " << limit << ": no draw on the refused side";
    }
  }
}

}  // namespace
}  // namespace gudgeon
