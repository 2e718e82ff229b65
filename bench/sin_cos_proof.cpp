// The long proof run of the correctly rounded sine and cosine against MPFR, beside the C
// library's sin and cos on the same arguments:
//   sin_cos_proof [COUNT [SEED]]  COUNT random arguments (default 20 M) and the arguments of
//                                 200 sweeps at random steps; exit code 1 on any mismatch
//   sin_cos_proof --angles STEP   every angle of the sweep at STEP where the C library's
//                                 sin or cos differs from sin_cos, with MPFR's nearest
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_position.h"
#include "kinematics/trig/sin_cos.h"

namespace {

// The counters use different units: ours_wrong goes up by at most one per argument, even if sine
// and cosine are both off, while the two libc counters go up by one per result, so by as much as
// two. Hence the C library's totals are printed against twice the arguments.
struct Tally {
  long arguments = 0;
  long ours_wrong = 0;
  long libc_wrong = 0;
  long libc_differs = 0;
};

// Works at 53 bits, the significand of a double, so MPFR's single rounding to nearest already
// yields the wanted double and mpfr_get_d changes nothing for results in the normal range. The
// destructor frees both numbers, so the object is handed on by reference, not copied.
class Oracle {
 public:
  // The typed null pointer marks the end of the variadic list.
  Oracle() { mpfr_inits2(53, a_, r_, static_cast<mpfr_ptr>(nullptr)); }
  ~Oracle() { mpfr_clears(a_, r_, static_cast<mpfr_ptr>(nullptr)); }
  gudgeon::SinCos nearest(double x) {
    // Exact, since a_ holds as many bits as a double.
    mpfr_set_d(a_, x, MPFR_RNDN);
    gudgeon::SinCos s;
    mpfr_sin(r_, a_, MPFR_RNDN);
    s.sine = mpfr_get_d(r_, MPFR_RNDN);
    mpfr_cos(r_, a_, MPFR_RNDN);
    s.cosine = mpfr_get_d(r_, MPFR_RNDN);
    return s;
  }

 private:
  mpfr_t a_, r_;
};

void check(Oracle& oracle, Tally& tally, double x) {
  const gudgeon::SinCos ours = gudgeon::sin_cos(x);
  const gudgeon::SinCos want = oracle.nearest(x);
  const double libc_sin = std::sin(x), libc_cos = std::cos(x);
  ++tally.arguments;
  // Compared by value, so 0.0 and -0.0 count as equal.
  if (ours.sine != want.sine || ours.cosine != want.cosine) {
    // Prints the first ten mismatches of each tally; the count goes on past them.
    if (tally.ours_wrong++ < 10)
      std::printf("MISMATCH x=%a: sin %a cos %a, nearest %a %a\n", x, ours.sine, ours.cosine,
                  want.sine, want.cosine);
  }
  tally.libc_wrong += (libc_sin != want.sine) + (libc_cos != want.cosine);
  tally.libc_differs += (libc_sin != ours.sine) + (libc_cos != ours.cosine);
}

// Uses SoftExtended whatever long double is on the platform, with one rounding to double at the
// end.
double sweep_argument(double angle) {
  return static_cast<double>(gudgeon::SoftExtended(angle) * gudgeon::degrees_to_radians);
}

// MPFR is asked only about rows where the two implementations disagree. The listing is
// informative, so the result is 0 however many rows differ.
int list_angles(double step) {
  Oracle oracle;
  long rows = 0, listed = 0;
  std::printf("angle argument | C library sin cos | sin_cos | MPFR nearest\n");
  // Counting in the loop header includes the rows that continue skips.
  for (double a = 0.0; a <= 180.0; a = gudgeon::advance_crank_angle(a, step), ++rows) {
    const double x = sweep_argument(a);
    const gudgeon::SinCos ours = gudgeon::sin_cos(x);
    const double s = std::sin(x), c = std::cos(x);
    if (s == ours.sine && c == ours.cosine)
      continue;
    const gudgeon::SinCos want = oracle.nearest(x);
    ++listed;
    std::printf("%.17g %a | %a %a | %a %a | %a %a\n", a, x, s, c, ours.sine, ours.cosine, want.sine,
                want.cosine);
  }
  std::printf("%ld of %ld rows differ\n", listed, rows);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--angles") == 0)
    return list_angles(std::strtod(argv[2], nullptr));
  const long count = argc > 1 ? std::atol(argv[1]) : 20'000'000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : std::random_device{}();
  // Printed first, so that a run with a drawn seed can be repeated by passing both numbers back.
  std::printf("sin_cos_proof %ld %lu\n", count, seed);
  std::mt19937_64 random(seed);
  Oracle oracle;

  Tally sweeps;
  // A step near 0.001 gives about 180,000 arguments a sweep, one near 2 only about 90.
  std::uniform_real_distribution<double> step_size(0.001, 2.0);
  for (int s = 0; s < 200; ++s) {
    const double step = step_size(random);
    for (double a = 0.0; a <= 180.0; a = gudgeon::advance_crank_angle(a, step))
      check(oracle, sweeps, sweep_argument(a));
  }
  std::printf(
      "sweeps: %ld arguments, sin_cos wrong %ld; C library wrong %ld, differs %ld "
      "(of %ld results)\n",
      sweeps.arguments, sweeps.ours_wrong, sweeps.libc_wrong, sweeps.libc_differs,
      2 * sweeps.arguments);

  Tally uniform_tally, wide_tally;
  std::uniform_real_distribution<double> uniform(-4.0, 4.0);
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-60, 1023);
  for (long i = 0; i < count; ++i) {
    // One argument in 64 comes from the wide range: of the default 20,000,000, 312,500 are wide
    // and 19,687,500 uniform. The wide ones are all positive, their exponents drawn evenly from
    // -60 to 1023.
    if (i % 64 == 63)
      check(oracle, wide_tally, std::ldexp(significand(random), exponent(random)));
    else
      check(oracle, uniform_tally, uniform(random));
  }
  for (const auto& [name, t] :
       {std::pair{"[-4, 4]", uniform_tally}, {"2^-60 to 2^1024", wide_tally}})
    std::printf("%s: %ld arguments, sin_cos wrong %ld; C library wrong %ld (of %ld results)\n",
                name, t.arguments, t.ours_wrong, t.libc_wrong, 2 * t.arguments);
  // Only sin_cos decides the exit code; the C library's errors are reported but never fail the
  // run.
  const bool ok = sweeps.ours_wrong + uniform_tally.ours_wrong + wide_tally.ours_wrong == 0;
  std::printf(ok ? "every result the nearest double\n" : "FAILED\n");
  return ok ? 0 : 1;
}
