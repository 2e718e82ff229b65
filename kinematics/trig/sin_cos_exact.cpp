#include "kinematics/trig/sin_cos_exact.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kinematics/trig/fixed_point.h"

namespace gudgeon::trig_detail {
namespace {

// positive - negative, known to within `error` units either way.
struct Estimate {
  Words positive;
  Words negative;
  std::uint32_t error;
};

// The double nearest every value the estimate allows, if they all have the same.
std::optional<double> decided(const Estimate& e) {
  const bool minus = less(e.positive, e.negative);
  Words magnitude = minus ? e.negative : e.positive;
  subtract_from(magnitude, minus ? e.positive : e.negative);
  const Words error = [&] {
    Words w(magnitude.size(), 0);
    w[0] = e.error;
    return w;
  }();
  if (!less(error, magnitude))
    return std::nullopt;  // the sign itself is in doubt
  Words low = magnitude;
  subtract_from(low, error);
  Words high = magnitude;
  add_to(high, error);
  // Rounding is monotonic: equal ends mean the whole interval rounds alike.
  const double lower = round_to_double(low);
  if (lower != round_to_double(high))
    return std::nullopt;
  return minus ? -lower : lower;
}

// atan(1 / m) as a sum of terms, each within 3 units; the count of terms goes to `terms`.
Estimate arctan_inverse(std::uint32_t m, int words, int& terms) {
  Estimate sum{Words(static_cast<std::size_t>(words), 0), Words(static_cast<std::size_t>(words), 0),
               0};
  Words power = integer(words, 1);
  divide_small(power, m);
  terms = 0;
  for (std::uint32_t k = 0;; ++k) {
    Words term = power;
    divide_small(term, 2 * k + 1);
    if (is_zero(term))
      break;
    add_to(k % 2 == 0 ? sum.positive : sum.negative, term);
    ++terms;
    divide_small(power, m * m);
  }
  return sum;
}

// pi, and the bound on its error in units.
std::pair<Words, std::uint32_t> machin_pi(int words) {
  int terms5 = 0;
  int terms239 = 0;
  Estimate a = arctan_inverse(5, words, terms5);
  Estimate b = arctan_inverse(239, words, terms239);
  // pi = 16 atan(1/5) - 4 atan(1/239); each sum's error is within 3 units a term, and the
  // tail within the first term left out (3 units).
  Words pi = a.positive;
  subtract_from(pi, a.negative);
  multiply_small(pi, 16);
  Words b_value = b.positive;
  subtract_from(b_value, b.negative);
  multiply_small(b_value, 4);
  subtract_from(pi, b_value);
  const auto error = static_cast<std::uint32_t>(16 * 3 * (terms5 + 2) + 4 * 3 * (terms239 + 2));
  return {std::move(pi), error};
}

struct Reduced {
  Words angle;          // in [0, pi], `words` words
  std::uint32_t error;  // units of the result
  bool flipped;         // sin and cos of the argument are the negatives of the angle's
};

// |x| > 4 modulo 2 pi, then modulo pi with the sign change that brings.
Reduced reduce(double x, int words) {
  const Significand s = decompose(x);
  const int scale = s.exponent > 0 ? s.exponent : 0;
  // The remainder is x - q 2 pi' with q below 2^(scale + 53) and pi' the computed pi, so
  // its error is within 2^(scale + 55) times pi's; these extra words make that one unit.
  const int extra = (scale + 55 + 20 + 31) / 32;
  const int wide = words + extra;
  auto [pi, pi_error] = machin_pi(wide);
  assert(pi_error < (1u << 20));
  Words two_pi = pi;
  add_to(two_pi, pi);

  Words power(static_cast<std::size_t>(wide), 0);  // 2^exponent modulo 2 pi
  if (s.exponent >= 0) {
    power = integer(wide, 1);
    for (int i = 0; i < s.exponent; ++i)
      double_modulo(power, two_pi);
  } else {
    set_bit(power, fraction_bits(power) + s.exponent);
  }
  Words remainder(static_cast<std::size_t>(wide), 0);
  for (int b = 52; b >= 0; --b) {
    double_modulo(remainder, two_pi);
    if ((s.m >> b) & 1u) {
      add_to(remainder, power);
      if (!less(remainder, two_pi))
        subtract_from(remainder, two_pi);
    }
  }
  Reduced r{{}, 0, false};
  if (!less(remainder, pi)) {
    subtract_from(remainder, pi);
    r.flipped = true;
  }
  r.angle.assign(remainder.end() - words, remainder.end());
  r.error = 2;  // the reduction's unit and the truncation's
  return r;
}

struct Series {
  Estimate sine;
  Estimate cosine;
};

// Each computed term is within 10 units of the true one while the angle is at most 4, and
// the terms left out sum to less than 20 units.
Series taylor(const Words& angle, std::uint32_t angle_error) {
  const std::size_t n = angle.size();
  const Words square = multiply(angle, angle);
  Series s{{Words(n, 0), Words(n, 0), 0}, {Words(n, 0), Words(n, 0), 0}};
  std::uint32_t terms = 0;
  Words term = angle;
  for (std::uint32_t k = 0; !is_zero(term); ++k, ++terms) {
    add_to(k % 2 == 0 ? s.sine.positive : s.sine.negative, term);
    term = multiply(term, square);
    divide_small(term, (2 * k + 2) * (2 * k + 3));
  }
  s.sine.error = angle_error + 16 * terms + 64;
  terms = 0;
  term = integer(static_cast<int>(n), 1);
  for (std::uint32_t k = 0; !is_zero(term); ++k, ++terms) {
    add_to(k % 2 == 0 ? s.cosine.positive : s.cosine.negative, term);
    term = multiply(term, square);
    divide_small(term, (2 * k + 1) * (2 * k + 2));
  }
  s.cosine.error = angle_error + 16 * terms + 64;
  return s;
}

// sin |x| and cos x: the series at `words` words.
Series series(double x, int words) {
  const double a = std::fabs(x);
  if (a <= 4.0)
    return taylor(from_double(a, words), 0);
  Reduced r = reduce(a, words);
  Series s = taylor(r.angle, r.error);
  if (r.flipped) {
    std::swap(s.sine.positive, s.sine.negative);
    std::swap(s.cosine.positive, s.cosine.negative);
  }
  return s;
}

// Enough words for every argument of the fast path's range to be held exactly; the most
// after which a result is taken as it stands (no argument is known to need more).
constexpr int first_words = 8;
constexpr int last_words = 256;

double nearest(Estimate e) {
  const bool minus = less(e.positive, e.negative);
  Words magnitude = minus ? e.negative : e.positive;
  subtract_from(magnitude, minus ? e.positive : e.negative);
  const double d = round_to_double(magnitude);
  return minus ? -d : d;
}

// The estimate less the double h, which must be exact at its precision.
Estimate minus_double(Estimate e, double h) {
  const Words w = from_double(h, static_cast<int>(e.positive.size()));
  add_to(h >= 0.0 ? e.negative : e.positive, w);
  return e;
}

// 2^e modulo 2 pi for every exponent a double above 4 can have, and pi, at 288 fraction bits:
// made once, the first time an argument needs them.
constexpr int reduction_words = 10;
constexpr int lowest_exponent = -64;
constexpr int highest_exponent = 1023;

struct ReductionTable {
  std::vector<Words> powers;  // index e - lowest_exponent
  Words pi;
  Words two_pi;
};

ReductionTable make_reduction_table() {
  // pi to enough bits that 2^1023 times its error stays below one unit of the entries.
  const int wide = reduction_words + (highest_exponent + 55 + 20 + 31) / 32;
  auto [pi, pi_error] = machin_pi(wide);
  assert(pi_error < (1u << 20));
  Words two_pi = pi;
  add_to(two_pi, pi);
  const auto narrow = [](const Words& w) { return Words(w.end() - reduction_words, w.end()); };
  ReductionTable table;
  for (int e = lowest_exponent; e < 0; ++e) {
    Words power(reduction_words, 0);
    set_bit(power, fraction_bits(power) + e);
    table.powers.push_back(power);
  }
  Words power = integer(wide, 1);
  for (int e = 0; e <= highest_exponent; ++e) {
    table.powers.push_back(narrow(power));
    double_modulo(power, two_pi);
  }
  table.pi = narrow(pi);
  table.two_pi = narrow(two_pi);
  return table;
}

}  // namespace

// Each power is within 2^-287 and pi within 2^-288, so the remainder of m 2^e (m below
// 2^53) is within 2^-230; splitting it into two doubles adds at most 2^-103.
ReducedArgument reduce_argument(double a) {
  static const ReductionTable table = make_reduction_table();
  const Significand s = decompose(a);
  assert(s.exponent >= lowest_exponent && s.exponent <= highest_exponent);
  const Words& power = table.powers[static_cast<std::size_t>(s.exponent - lowest_exponent)];
  Words remainder(reduction_words, 0);
  for (int b = 52; b >= 0; --b) {
    double_modulo(remainder, table.two_pi);
    if ((s.m >> b) & 1u) {
      add_to(remainder, power);
      if (!less(remainder, table.two_pi))
        subtract_from(remainder, table.two_pi);
    }
  }
  ReducedArgument r;
  if (!less(remainder, table.pi)) {
    subtract_from(remainder, table.pi);
    r.flipped = true;
  }
  const int top = top_bit(remainder);
  if (top < 52)
    return r;  // below 2^-236, if ever: a zero angle, which sends the caller to the slow path
  r.angle.hi = bits_below(remainder, top);
  Words rest = from_double(r.angle.hi, reduction_words);
  Words low = remainder;
  subtract_from(low, rest);
  const int next = top_bit(low);
  if (next >= 0)
    r.angle.lo = bits_below(low, next);
  return r;
}

SinCos exact_sin_cos(double x) {
  // Below 2^-27, x^3 / 6 is less than half the gap below x and x^2 / 2 less than half the
  // gap below 1 (the gaps under a power of two are the narrow ones), so those are nearest.
  if (std::fabs(x) < 0x1p-27)
    return {x, 1.0};
  for (int words = first_words;; words *= 2) {
    const Series s = series(x, words);
    const std::optional<double> sine = decided(s.sine);
    const std::optional<double> cosine = decided(s.cosine);
    const double sign = std::signbit(x) ? -1.0 : 1.0;
    if (sine && cosine)
      return {sign * *sine, *cosine};
    if (words >= last_words)
      return {sign * (sine ? *sine : nearest(s.sine)), cosine ? *cosine : nearest(s.cosine)};
  }
}

ExactPair exact_sin_cos_pair(double x) {
  if (x == 0.0)
    return {{x, 0.0}, {1.0, 0.0}};
  for (int words = first_words;; words *= 2) {
    const Series s = series(x, words);
    const std::optional<double> sine = decided(s.sine);
    const std::optional<double> cosine = decided(s.cosine);
    if (sine && cosine) {
      const std::optional<double> sine_lo = decided(minus_double(s.sine, *sine));
      const std::optional<double> cosine_lo = decided(minus_double(s.cosine, *cosine));
      if (sine_lo && cosine_lo) {
        const double sign = std::signbit(x) ? -1.0 : 1.0;
        return {{sign * *sine, sign * *sine_lo}, {*cosine, *cosine_lo}};
      }
    }
    assert(words < last_words);
    if (words >= last_words)
      return {};
  }
}

int sine_against(double a, double b, double x) {
  for (int words = first_words;; words *= 2) {
    Words angle = from_double(a, words);
    const Words part = from_double(b, words);
    if (b >= 0.0)
      add_to(angle, part);
    else
      subtract_from(angle, part);
    const Estimate e = minus_double(taylor(angle, 0).sine, x);
    const bool minus = less(e.positive, e.negative);
    Words magnitude = minus ? e.negative : e.positive;
    subtract_from(magnitude, minus ? e.positive : e.negative);
    Words error(magnitude.size(), 0);
    error[0] = e.error;
    if (less(error, magnitude))
      return minus ? -1 : 1;
    if (words >= last_words)
      return 0;
  }
}

}  // namespace gudgeon::trig_detail
