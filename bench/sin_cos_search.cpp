// Searches for hard cases of the correctly rounded sine and cosine: arguments whose exact
// value lies nearest a midpoint between two doubles. The fast path's estimate (within
// 2^-88) ranks many arguments, random ones in [0, 4] and those of sweeps at many steps;
// MPFR then measures the best at 300 bits, and they are printed in the format of
// tests/fixtures/sin_cos_hard_cases.txt.
//   sin_cos_search [COUNT [SEED]] > tests/fixtures/sin_cos_hard_cases.txt
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <sstream>
#include <vector>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_position.h"
#include "kinematics/trig/sin_cos_fast.h"

namespace {

using gudgeon::trig_detail::DoubleDouble;

// Distance of hi + lo from the nearest midpoint, in units of the gap it would round across.
double midpoint_distance(DoubleDouble v) {
  const double a = std::fabs(v.hi);
  const double lo = v.hi > 0 ? v.lo : -v.lo;
  const double gap = lo >= 0 ? std::nextafter(a, 2 * a) - a : a - std::nextafter(a, 0.0);
  return 0.5 - std::fabs(lo) / gap;
}

struct Candidate {
  double distance;
  double argument;
  bool operator<(const Candidate& o) const { return distance < o.distance; }
};

// The `keep` nearest so far, the farthest of them on top.
class Best {
 public:
  explicit Best(std::size_t keep) : keep_(keep) {}
  void offer(double distance, double argument) {
    if (heap_.size() < keep_) {
      heap_.push({distance, argument});
    } else if (distance < heap_.top().distance) {
      heap_.pop();
      heap_.push({distance, argument});
    }
  }
  std::vector<Candidate> sorted() {
    std::vector<Candidate> all;
    for (; !heap_.empty(); heap_.pop())
      all.push_back(heap_.top());
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  std::size_t keep_;
  std::priority_queue<Candidate> heap_;
};

// The exact distance at 300 bits.
double exact_distance(double x, bool sine) {
  mpfr_t t, v, h;
  mpfr_init2(t, 53);
  mpfr_init2(v, 300);
  mpfr_init2(h, 53);
  mpfr_set_d(t, x, MPFR_RNDN);
  (sine ? mpfr_sin : mpfr_cos)(v, t, MPFR_RNDN);
  mpfr_set(h, v, MPFR_RNDN);
  const double hi = mpfr_get_d(h, MPFR_RNDN);
  mpfr_sub_d(v, v, hi, MPFR_RNDN);
  const double lo = mpfr_get_d(v, MPFR_RNDN);
  mpfr_clears(t, v, h, static_cast<mpfr_ptr>(nullptr));
  return midpoint_distance({hi, lo});
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1L << 27;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261225;
  constexpr std::size_t keep = 80;
  Best sine(keep), cosine(keep);
  auto consider = [&](double x) {
    if (!(x >= 0x1p-27 && x <= 4.0))
      return;
    const auto e = gudgeon::trig_detail::fast_sin_cos(x);
    sine.offer(midpoint_distance(e.sine), x);
    cosine.offer(midpoint_distance(e.cosine), x);
  };
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0.0, 4.0);
  for (long i = 0; i < count; ++i)
    consider(uniform(random));
  // The sweeps' own arguments, formed as pin_position forms them.
  std::uniform_real_distribution<double> step_size(0.0001, 1.0);
  long swept = 0;
  for (int s = 0; s < 40; ++s) {
    const double step = s == 0 ? 1e-4 : step_size(random);
    for (double a = 0.0; a <= 180.0; a = gudgeon::advance_crank_angle(a, step), ++swept)
      consider(static_cast<double>(gudgeon::SoftExtended(a) * gudgeon::degrees_to_radians));
  }

  std::printf(
      "# Arguments whose sine or cosine lies nearest a midpoint between two doubles,\n"
      "# found by bench/sin_cos_search %ld %lu among %ld random arguments in [0, 4]\n"
      "# and %ld of sweeps; each line: argument, function, distance from the midpoint\n"
      "# in ulps (MPFR, 300 bits).\n",
      count, seed, count, swept);
  for (const bool is_sine : {true, false}) {
    std::vector<Candidate> found = (is_sine ? sine : cosine).sorted();
    for (Candidate& c : found)
      c.distance = exact_distance(c.argument, is_sine);
    std::sort(found.begin(), found.end());
    for (const Candidate& c : found)
      std::printf("%a %s %.3e\n", c.argument, is_sine ? "sin" : "cos", c.distance);
  }
  return 0;
}
