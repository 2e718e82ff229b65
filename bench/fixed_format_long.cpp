// fixed_format_long: the formatter's long equivalence run against printf, on up to four
// threads. Every value is checked at both report precisions:
//   - every exact tie of the last decimal, odd multiples of 2^-(d+1) below 2^TIE_BITS;
//   - the five doubles around every decimal boundary of the first 2^BOUNDARY_BITS;
//   - RANDOM values of each random family (any bit pattern, the report's range, ties and
//     boundaries anywhere below 2^53), from a seed printed first;
//   - the special values.
//   fixed_format_long [RANDOM [TIE_BITS [BOUNDARY_BITS [SEED]]]]
// Prints the values checked, the first mismatches if any, and exits 1 on any mismatch.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/kinematics/fixed_format_cases.h"

namespace {

namespace support = gudgeon::testing_support;

std::atomic<std::uint64_t> checked{0};
std::atomic<std::uint64_t> mismatches{0};
std::mutex report_lock;

void check(double value) {
  for (const auto& format : support::report_formats) {
    const std::string m = support::mismatch(value, format);
    if (!m.empty() && mismatches.fetch_add(1) < 10) {
      const std::lock_guard<std::mutex> hold(report_lock);
      std::fprintf(stderr, "fixed_format_long: %s\n", m.c_str());
    }
  }
}

// Runs body(first, last) over [0, count) split into equal parts, one a thread.
template <typename Body>
void split(std::uint64_t count, unsigned threads, Body body) {
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t first = count * t / threads;
    const std::uint64_t last = count * (t + 1) / threads;
    workers.emplace_back([=] {
      body(first, last);
      checked.fetch_add(last - first);
    });
  }
  for (std::thread& w : workers)
    w.join();
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t random_count = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 5'000'000;
  const int tie_bits = argc > 2 ? std::atoi(argv[2]) : 27;
  const int boundary_bits = argc > 3 ? std::atoi(argv[3]) : 24;
  const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 0) : std::random_device{}();
  if (tie_bits < 1 || tie_bits > 40 || boundary_bits < 1 || boundary_bits > 40) {
    std::fprintf(stderr, "usage: fixed_format_long [RANDOM [TIE_BITS [BOUNDARY_BITS [SEED]]]]\n");
    return 2;
  }
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::printf("seed %llu, %u threads\n", static_cast<unsigned long long>(seed), threads);

  for (const int decimals : {3, 4}) {
    const double unit = std::ldexp(1.0, -(decimals + 1));
    split(std::uint64_t{1} << (tie_bits - 1), threads,
          [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t i = first; i < last; ++i) {
              const double tie = static_cast<double>(2 * i + 1) * unit;
              check((i & 1) ? -tie : tie);
            }
          });
    const double scale = std::pow(10.0, decimals);
    split(std::uint64_t{1} << boundary_bits, threads, [&](std::uint64_t first, std::uint64_t last) {
      for (std::uint64_t n = first; n < last; ++n) {
        double value = (2 * static_cast<double>(n) + 1) / (2 * scale);
        value = std::nextafter(std::nextafter(value, 0.0), 0.0);
        for (int ulp = -2; ulp <= 2; ++ulp, value = std::nextafter(value, HUGE_VAL))
          check((n & 1) ? -value : value);
      }
    });
    checked.fetch_add(4 * (std::uint64_t{1} << boundary_bits));  // five values a boundary
  }

  using Draw = double (*)(std::mt19937_64&);
  const Draw families[] = {
      support::any_bit_pattern,
      support::report_range,
      [](std::mt19937_64& r) { return support::exact_tie(r, 3, 53); },
      [](std::mt19937_64& r) { return support::exact_tie(r, 4, 53); },
      [](std::mt19937_64& r) { return support::near_boundary(r, 3, 52); },
      [](std::mt19937_64& r) { return support::near_boundary(r, 4, 52); },
  };
  for (std::size_t f = 0; f < std::size(families); ++f) {
    split(random_count, threads, [&](std::uint64_t first, std::uint64_t last) {
      std::mt19937_64 rng(seed ^ (f << 56) ^ first);
      for (std::uint64_t i = first; i < last; ++i)
        check(families[f](rng));
    });
  }

  const std::vector<double> special = support::special_values();
  for (const double value : special)
    check(value);
  checked.fetch_add(special.size());

  std::printf("%llu values checked at both precisions, %llu mismatches\n",
              static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
