#include "kinematics/fixed_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "tests/kinematics/fixed_format_cases.h"

namespace gudgeon {
namespace {

using testing_support::report_formats;

std::string fixed(double value, int width, int decimals) {
  char text[fixed_text_capacity];
  return std::string(text, format_fixed(value, width, decimals, text));
}

struct Worked {
  double value;
  int width;
  int decimals;
  const char* text;
};

// Texts written out by hand, so that a C library that changed its mind would show here.
constexpr Worked worked[] = {
    {0.0, 9, 3, "    0.000"},
    {-0.0, 9, 3, "   -0.000"},
    {-1.1102230246251565e-16, 9, 3, "   -0.000"},  // Z at top dead centre of the defaults
    {3.0, 9, 3, "    3.000"},
    {179.99999999999406, 9, 3, "  180.000"},
    {0.0625, 9, 3, "    0.062"},   // exact tie, 62 is even
    {0.1875, 9, 3, "    0.188"},   // exact tie, 187 is odd
    {-0.0625, 9, 3, "   -0.062"},  // ties are symmetric
    {0.0005, 9, 3, "    0.001"},   // just above the tie in binary
    {0.03125, 0, 4, "0.0312"},     // tie at four decimals
    {2.4, 0, 4, "2.4000"},
    {-0.00004, 0, 4, "-0.0000"},
    {12345678.9, 9, 3, "12345678.900"},  // wider than its field
    {-99999.9996, 9, 3, "-100000.000"},  // carries into a new digit
    {0x1p53, 9, 3, "9007199254740992.000"},
    {4.9e-324, 9, 3, "    0.000"},
    {HUGE_VAL, 9, 3, "      inf"},
    {-HUGE_VAL, 0, 4, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), 9, 3, "      nan"},
};

TEST(FixedFormat, WorkedCasesReadAsWritten) {
  for (const Worked& w : worked)
    EXPECT_EQ(fixed(w.value, w.width, w.decimals), w.text) << w.value;
}

TEST(FixedFormat, SpecialValuesMatchPrintf) {
  for (const double value : testing_support::special_values())
    for (const auto& format : report_formats)
      EXPECT_EQ(testing_support::mismatch(value, format), "");
}

// Every exact tie of the first 2^20 odd multiples and every boundary of the first 2^17
// thousandths, at both precisions.
TEST(FixedFormat, EveryTieAndBoundaryOfSmallValuesMatchesPrintf) {
  int failures = 0;
  for (const auto& format : report_formats) {
    const double unit = std::ldexp(1.0, -(format.decimals + 1));
    const double scale = std::pow(10.0, format.decimals);
    for (std::uint64_t odd = 1; odd < (std::uint64_t{1} << 21) && failures < 5; odd += 2) {
      const std::string m = testing_support::mismatch(static_cast<double>(odd) * unit, format);
      failures += !m.empty();
      EXPECT_EQ(m, "");
    }
    for (std::uint64_t n = 0; n < (std::uint64_t{1} << 17) && failures < 5; ++n) {
      double value = (2 * static_cast<double>(n) + 1) / (2 * scale);
      value = std::nextafter(std::nextafter(value, 0.0), 0.0);
      for (int ulp = -2; ulp <= 2; ++ulp, value = std::nextafter(value, HUGE_VAL)) {
        const std::string m = testing_support::mismatch(-value, format);
        failures += !m.empty();
        EXPECT_EQ(m, "");
      }
    }
  }
}

// Fixed, so that a failure repeats; GUDGEON_SEED=N draws other values, GUDGEON_SEED=random
// fresh ones (the seed is printed either way).
std::uint64_t seed() {
  const char* given = std::getenv("GUDGEON_SEED");
  if (given != nullptr && std::strcmp(given, "random") == 0)
    return std::random_device{}();
  return given ? std::strtoull(given, nullptr, 0) : 20261225;
}

struct Family {
  const char* name;
  std::function<double(std::mt19937_64&)> draw;
};

TEST(FixedFormat, RandomValuesOfEveryFamilyMatchPrintf) {
  const std::uint64_t s = seed();
  std::printf("seed %llu (set GUDGEON_SEED to repeat)\n", static_cast<unsigned long long>(s));
  const Family families[] = {
      {"any bit pattern", testing_support::any_bit_pattern},
      {"report range", testing_support::report_range},
      {"ties at 3", [](std::mt19937_64& r) { return testing_support::exact_tie(r, 3, 53); }},
      {"ties at 4", [](std::mt19937_64& r) { return testing_support::exact_tie(r, 4, 53); }},
      {"boundaries at 3",
       [](std::mt19937_64& r) { return testing_support::near_boundary(r, 3, 52); }},
      {"boundaries at 4",
       [](std::mt19937_64& r) { return testing_support::near_boundary(r, 4, 52); }},
  };
  std::mt19937_64 rng(s);
  for (const Family& family : families) {
    int failures = 0;
    for (int i = 0; i < 150'000 && failures < 5; ++i) {
      const double value = family.draw(rng);
      for (const auto& format : report_formats) {
        const std::string m = testing_support::mismatch(value, format);
        failures += !m.empty();
        EXPECT_EQ(m, "") << family.name;
      }
    }
  }
}

}  // namespace
}  // namespace gudgeon
