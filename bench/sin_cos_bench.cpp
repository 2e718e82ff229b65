// The correctly rounded sine and cosine's cost beside the C library's, on the 1,800,001
// arguments of the sweep at 1e-4 degrees: the functions alone, and the whole sweep of pin
// positions with each (the C library's through a copy of pin_position's arithmetic).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <vector>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_position.h"
#include "kinematics/trig/sin_cos.h"

namespace {

#if LDBL_MANT_DIG == 64
using extended = long double;
#else
using extended = gudgeon::SoftExtended;
#endif

constexpr double step_deg = 1e-4;

// Built on the first call and kept, so both function benchmarks run over one identical vector;
// each fetches it before its timed loop, which keeps the building out of the measurement.
const std::vector<double>& sweep_arguments() {
  static const std::vector<double> arguments = [] {
    std::vector<double> a;
    // The angle is advanced step by step rather than computed as index times step, so rounding
    // accumulates. The product with degrees_to_radians is formed in extended precision and rounded
    // to double once.
    for (double angle = 0.0; angle <= 180.0; angle = gudgeon::advance_crank_angle(angle, step_deg))
      a.push_back(static_cast<double>(static_cast<extended>(angle) * gudgeon::degrees_to_radians));
    return a;
  }();
  return arguments;
}

void BM_SweepArguments_sin_cos(benchmark::State& state) {
  const std::vector<double>& args = sweep_arguments();
  for (auto _ : state) {
    double sum = 0.0;
    for (const double x : args) {
      const gudgeon::SinCos r = gudgeon::sin_cos(x);
      sum += r.sine + r.cosine;
    }
    benchmark::DoNotOptimize(sum);
  }
  // One item is one argument, that is a sine and a cosine together.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}
BENCHMARK(BM_SweepArguments_sin_cos)->Unit(benchmark::kMillisecond);

void BM_SweepArguments_libc(benchmark::State& state) {
  const std::vector<double>& args = sweep_arguments();
  for (auto _ : state) {
    double sum = 0.0;
    for (const double x : args)
      sum += std::sin(x) + std::cos(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}
BENCHMARK(BM_SweepArguments_libc)->Unit(benchmark::kMillisecond);

void BM_PinPositionSweep_sin_cos(benchmark::State& state) {
  const gudgeon::Parameters parameters{2.4, 0.6, step_deg};
  for (auto _ : state) {
    // A fresh state and stream for each pass, so no pass starts from what the last one left;
    // making them is part of the time.
    gudgeon::SweepState sweep;
    std::ostringstream err;
    double sum = 0.0;
    gudgeon::run_sweep(parameters, sweep, err,
                       [&](double, const gudgeon::PinPosition& p) { sum += p.gudgeon_x; });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PinPositionSweep_sin_cos)->Unit(benchmark::kMillisecond);

// pin_position's steps with the C library's sin and cos, as the program had them.
void BM_PinPositionSweep_libc(benchmark::State& state) {
  const double rod = 2.4, radius = 0.6;
  for (auto _ : state) {
    double sum = 0.0;
    // At angle 0, s is 0 and c is 1: the root is about 2.4, gx about 3.0, and the last term of the
    // sum about 0. At 90 degrees the radicand is about 5.76 - 0.36 = 5.4.
    for (double angle = 0.0; angle <= 180.0;
         angle = gudgeon::advance_crank_angle(angle, step_deg)) {
      const double x =
          static_cast<double>(static_cast<extended>(angle) * gudgeon::degrees_to_radians);
      const double s = std::sin(x), c = std::cos(x);
      const extended pin = static_cast<extended>(radius) * c;
      const double radicand = static_cast<double>(static_cast<extended>(rod) * rod -
                                                  static_cast<extended>(radius) * radius * s * s);
      // A negative radicand would make sqrt return NaN. With the rod longer than the radius, as
      // here, it stays positive, but the test still belongs to the measured cost.
      const double root = radicand < 0.0 ? 0.0 : std::sqrt(radicand);
      const double gx = static_cast<double>(pin + root);
      // Adding both positions to the sum keeps the compiler from dropping either calculation.
      sum += gx + static_cast<double>(static_cast<extended>(radius) + rod - gx);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PinPositionSweep_libc)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
