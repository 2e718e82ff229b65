// What the software extended arithmetic costs next to the x87: the same pin-position steps
// and sweep advance instantiated with long double and with SoftExtended, over the defaults'
// fine sweep and over the proof's adversarial tuples, and the bare operations.
// Built only where long double is the x87 format; bench/run prints the ratios.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "kinematics/extended/soft_extended.h"
#include "kinematics/pin_position_steps.h"
#include "tests/kinematics/extended_cases.h"

static_assert(LDBL_MANT_DIG == 64, "the hardware side needs the x87 format");

namespace gudgeon {
namespace {

// One sweep of the defaults with 0.001-degree steps: 180,001 pin positions and advances.
template <typename Extended>
void FineSweep(benchmark::State& bench) {
  long steps = 0;
  for (auto _ : bench) {
    double sin_angle = 0.0;
    double cos_angle = 0.0;
    double sum = 0.0;
    steps = 0;
    for (double angle = 0.0; angle <= 180.0;
         angle = advance_crank_angle_steps<Extended>(angle, 0.001)) {
      sum += pin_position_steps<Extended>(angle, 2.4, 0.6, sin_angle, cos_angle, [] {}).gudgeon_x;
      ++steps;
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.SetItemsProcessed(bench.iterations() * steps);
}
BENCHMARK(FineSweep<long double>)->Name("FineSweep/x87")->Unit(benchmark::kMillisecond);
BENCHMARK(FineSweep<SoftExtended>)->Name("FineSweep/software")->Unit(benchmark::kMillisecond);

const std::vector<testing_support::ExtendedCases::Tuple>& adversarial_tuples() {
  static const auto tuples = [] {
    testing_support::ExtendedCases cases(20261222);
    std::vector<testing_support::ExtendedCases::Tuple> made(100'000);
    for (auto& t : made)
      t = cases.mechanism();
    return made;
  }();
  return tuples;
}

template <typename Extended>
void AdversarialTuples(benchmark::State& bench) {
  const auto& tuples = adversarial_tuples();
  for (auto _ : bench) {
    double sin_angle = 0.0;
    double cos_angle = 0.0;
    for (const auto& t : tuples) {
      const PinPosition p =
          pin_position_steps<Extended>(t.angle, t.rod, t.radius, sin_angle, cos_angle, [] {});
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(advance_crank_angle_steps<Extended>(t.angle, t.step));
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<long>(tuples.size()));
}
BENCHMARK(AdversarialTuples<long double>)->Name("AdversarialTuples/x87");
BENCHMARK(AdversarialTuples<SoftExtended>)->Name("AdversarialTuples/software");

// The arithmetic alone, without the library's sine, cosine and square root: the five
// products and three sums of one pin position, on ordinary lengths.
template <typename Extended>
void Arithmetic(benchmark::State& bench) {
  std::vector<double> lengths;
  testing_support::ExtendedCases cases(7);
  for (std::size_t i = 0; i < 1024; ++i)
    lengths.push_back(cases.with_exponent(1023 + static_cast<int>(cases.below(8))));
  for (auto _ : bench) {
    double sum = 0.0;
    for (std::size_t i = 0; i + 2 < lengths.size(); ++i) {
      const double r = lengths[i], l = lengths[i + 1], s = lengths[i + 2];
      const double radicand =
          static_cast<double>(static_cast<Extended>(l) * l - static_cast<Extended>(r) * r * s * s);
      sum += static_cast<double>(static_cast<Extended>(r) * s + radicand) +
             static_cast<double>(static_cast<Extended>(r) + l - s);
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<long>(lengths.size() - 2));
}
BENCHMARK(Arithmetic<long double>)->Name("Arithmetic/x87");
BENCHMARK(Arithmetic<SoftExtended>)->Name("Arithmetic/software");

}  // namespace
}  // namespace gudgeon

BENCHMARK_MAIN();
