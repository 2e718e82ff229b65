// MPFR as the oracle of the sine, cosine and arcsine tests: the double nearest the exact
// value, and the exact error of an estimate.
#pragma once

#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/trig/double_double.h"
#include "kinematics/trig/sin_cos.h"

namespace gudgeon::testing_support {

// MPFR rounds its result correctly in the target precision, so 53 bits give the double
// nearest the exact value; 200 bits give the exact value for measuring errors.
class Oracle {
 public:
  Oracle() {
    mpfr_init2(argument_, 53);
    mpfr_init2(nearest_, 53);
    mpfr_init2(wide_, 200);
  }
  ~Oracle() { mpfr_clears(argument_, nearest_, wide_, static_cast<mpfr_ptr>(nullptr)); }
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;

  SinCos nearest(double x) {
    mpfr_set_d(argument_, x, MPFR_RNDN);
    SinCos r;
    mpfr_sin(nearest_, argument_, MPFR_RNDN);
    r.sine = mpfr_get_d(nearest_, MPFR_RNDN);
    mpfr_cos(nearest_, argument_, MPFR_RNDN);
    r.cosine = mpfr_get_d(nearest_, MPFR_RNDN);
    return r;
  }
  double nearest_asin(double x) {
    mpfr_set_d(argument_, x, MPFR_RNDN);
    mpfr_asin(nearest_, argument_, MPFR_RNDN);
    return mpfr_get_d(nearest_, MPFR_RNDN);
  }
  // |estimate - asin(x)|, at 200 bits.
  double asin_error(double x, trig_detail::DoubleDouble estimate) {
    mpfr_set_d(argument_, x, MPFR_RNDN);
    mpfr_asin(wide_, argument_, MPFR_RNDN);
    mpfr_sub_d(wide_, wide_, estimate.hi, MPFR_RNDN);
    mpfr_sub_d(wide_, wide_, estimate.lo, MPFR_RNDN);
    return std::fabs(mpfr_get_d(wide_, MPFR_RNDN));
  }
  // f(x) - h for f = sin or cos, at 200 bits.
  double signed_error(double x, double h, bool sine) {
    mpfr_set_d(argument_, x, MPFR_RNDN);
    (sine ? mpfr_sin : mpfr_cos)(wide_, argument_, MPFR_RNDN);
    mpfr_sub_d(wide_, wide_, h, MPFR_RNDN);
    return mpfr_get_d(wide_, MPFR_RNDN);
  }
  // |estimate - f(x)| for f = sin or cos, at 200 bits.
  double error(double x, trig_detail::DoubleDouble estimate, bool sine) {
    mpfr_set_d(argument_, x, MPFR_RNDN);
    (sine ? mpfr_sin : mpfr_cos)(wide_, argument_, MPFR_RNDN);
    mpfr_sub_d(wide_, wide_, estimate.hi, MPFR_RNDN);
    mpfr_sub_d(wide_, wide_, estimate.lo, MPFR_RNDN);
    return std::fabs(mpfr_get_d(wide_, MPFR_RNDN));
  }

 private:
  mpfr_t argument_, nearest_, wide_;
};

// The rod, radius and step of each reference report (tests/fixtures/reports/cases.txt);
// empty when the table cannot be read.
struct ReferenceCase {
  double rod;
  double radius;
  double step;
};
inline std::vector<ReferenceCase> reference_cases() {
  std::vector<ReferenceCase> found;
  std::ifstream cases(GUDGEON_SOURCE_DIR "/tests/fixtures/reports/cases.txt");
  for (std::string line; std::getline(cases, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string name, rod, radius, step;
    if (fields >> name >> rod >> radius >> step)
      found.push_back({std::stod(rod), std::stod(radius), std::stod(step)});
  }
  return found;
}

inline std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Checks sin_cos(x) against the oracle; false (with a message) on a mismatch.
inline testing::AssertionResult rounds_correctly(Oracle& oracle, double x) {
  const SinCos got = sin_cos(x);
  const SinCos want = oracle.nearest(x);
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) ||
           (std::isnan(a) && std::isnan(b));
  };
  if (same(got.sine, want.sine) && same(got.cosine, want.cosine))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "x = " << hex(x) << ": sin " << hex(got.sine) << " (nearest " << hex(want.sine)
         << "), cos " << hex(got.cosine) << " (nearest " << hex(want.cosine) << ")";
}

}  // namespace gudgeon::testing_support
