// Unevaluated sums of two doubles (hi + lo, |lo| <= half an ulp of hi) and the error-free
// transformations they are built from. Products are split by Veltkamp's method rather than
// fma, so the bits do not depend on the machine; the build forbids contraction. Inlined
// even in unoptimised builds, where the sanitizers' tests call them millions of times.
#pragma once

namespace gudgeon::trig_detail {

struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

// s + e == a + b exactly.
[[gnu::always_inline]] constexpr DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// The same when |a| >= |b| (or a == 0).
[[gnu::always_inline]] constexpr DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a == hi + lo with both halves of at most 26 significant bits; |a| below 2^995.
[[gnu::always_inline]] constexpr DoubleDouble split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// p + e == a * b exactly, barring underflow.
[[gnu::always_inline]] constexpr DoubleDouble two_prod(double a, double b) {
  const double p = a * b;
  const DoubleDouble as = split(a);
  const DoubleDouble bs = split(b);
  const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, e};
}

// Error within 2^-104 (|a| + |b|): the callers bound errors absolutely, so the cheap sum
// serves even where a and b cancel.
[[gnu::always_inline]] constexpr DoubleDouble add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

[[gnu::always_inline]] constexpr DoubleDouble negate(DoubleDouble a) {
  return {-a.hi, -a.lo};
}

// Relative error below 2^-102 (the dropped a.lo * b.lo is below 2^-106 of the product).
[[gnu::always_inline]] constexpr DoubleDouble mul(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_prod(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

[[gnu::always_inline]] constexpr DoubleDouble mul(DoubleDouble a, double b) {
  const DoubleDouble p = two_prod(a.hi, b);
  return fast_two_sum(p.hi, p.lo + a.lo * b);
}

}  // namespace gudgeon::trig_detail
