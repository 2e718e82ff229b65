// Sine and cosine rounded to the nearest double, the same bits on every machine and
// compiler: plain IEEE double operations and integer arithmetic only, no libm, no fma, no
// long double. The sweep's arguments (0 to a little over pi) take a fast path with a proven
// error bound; past |x| = 4 an exact reduction modulo 2 pi leads to the same fast path,
// and every result is still correctly rounded.
#pragma once

namespace gudgeon {

struct SinCos {
  double sine = 0.0;
  double cosine = 1.0;
};

// Both of the same argument, each the double nearest the exact value. NaN for NaN and
// infinities; sin(-0) is -0.
SinCos sin_cos(double x);

inline double correct_sin(double x) {
  return sin_cos(x).sine;
}
inline double correct_cos(double x) {
  return sin_cos(x).cosine;
}

}  // namespace gudgeon
