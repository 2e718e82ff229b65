// Workloads of one run, measured on their own: the sweep, the report's formatting, the CSV's
// numbers (beside the library's to_chars), the whole plot, a long curve, and the menu's
// save-under.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "display/display_setup.h"
#include "display/plot.h"
#include "driver/program_state.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/csv.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
#include "kinematics/shortest_chars.h"
#include "mouse/mouse.h"
#include "platform/console/keyboard.h"
#include "platform/console/text_screen.h"
#include "platform/cpu/cpu_count.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

class NoKeys final : public Keyboard {
 public:
  bool key_waiting() override { return false; }
  int read_key() override { return -1; }
};

// The program's machine without any input, for drawing.
struct BenchMachine {
  BenchMachine() { state = ProgramState{}; }
  Vga vga;
  MouseDriver mouse;
  NoKeys keys;
  DetachedTextScreen screen;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Machine machine{vga, mouse, keys, screen, in, out, err, StreamKind::file_or_pipe, usable_cpus()};
  InstalledMachine installed{machine};
};

double step_of(const benchmark::State& bench) {
  return 1.0 / static_cast<double>(bench.range(0));
}

void Sweep(benchmark::State& bench) {
  const Parameters p{2.4, 0.6, step_of(bench)};
  SweepState sweep;
  std::ostringstream err;
  for (auto _ : bench) {
    double sum = 0.0;
    run_sweep(p, sweep, err, [&](double, const PinPosition& at) { sum += at.gudgeon_x; });
    benchmark::DoNotOptimize(sum);
  }
  bench.SetItemsProcessed(bench.iterations() * *sweep_step_count(p.angle_step, 10'000'000));
}
BENCHMARK(Sweep)->Arg(1)->Arg(1000);  // steps of 1 and 0.001 degrees

class DiscardingSink final : public ByteSink {
 public:
  bool write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return true;
  }
};

void ReportFormatting(benchmark::State& bench) {
  const Parameters p{2.4, 0.6, step_of(bench)};
  SweepState sweep;
  std::ostringstream err;
  DiscardingSink sink;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(
        format_report(sink, p, sweep, err, {}, SweepThreads{sweep_threads(usable_cpus())}));
  }
  bench.SetItemsProcessed(bench.iterations() * *sweep_step_count(p.angle_step, 10'000'000));
}
BENCHMARK(ReportFormatting)->Arg(1)->Arg(1000);

// Every number of a CSV sweep at 0.01 degrees with a crank speed, read back from its text.
const std::vector<double>& csv_numbers() {
  static const std::vector<double> numbers = [] {
    StringSink sink;
    SweepState sweep;
    std::ostringstream err;
    (void)format_csv(sink, Parameters{2.4, 0.6, 0.01}, sweep, 6000.0, err);
    std::vector<double> values;
    const char* p = sink.text.data() + sink.text.find('\n') + 1;
    const char* const end = sink.text.data() + sink.text.size();
    while (p < end) {
      double value = 0;
      const auto read = std::from_chars(p, end, value);
      if (read.ec == std::errc{})
        values.push_back(value);
      p = read.ptr + 1;  // past the comma or the line end
    }
    return values;
  }();
  return numbers;
}

// The CSV's numbers written one after another, by the program's formatter (0) or by the
// library's to_chars (1): the ratio of the two is the formatter's gain.
void CsvNumbers(benchmark::State& bench) {
  const std::vector<double>& values = csv_numbers();
  std::vector<char> text(values.size() * (shortest_chars_capacity + 1) + shortest_chars_room);
  for (auto _ : bench) {
    char* out = text.data();
    if (bench.range(0) == 0) {
      for (const double value : values)
        out = write_shortest(out, value);
    } else {
      for (const double value : values)
        out = std::to_chars(out, out + shortest_chars_capacity, value).ptr;
    }
    benchmark::DoNotOptimize(out);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(CsvNumbers)->Arg(0)->Arg(1);

void FullPlot(benchmark::State& bench) {
  BenchMachine m;
  state.parameters = {2.4, 0.6, 5.0};
  init_display();
  for (auto _ : bench) {
    draw_plot();
    benchmark::DoNotOptimize(m.vga.pixels().data());
  }
}
BENCHMARK(FullPlot);

void LongCurve(benchmark::State& bench) {
  BenchMachine m;
  state.parameters = {2.4, 0.6, 0.001};
  init_display();
  for (auto _ : bench) {
    draw_plot();
    benchmark::DoNotOptimize(m.vga.pixels().data());
  }
}
BENCHMARK(LongCurve)->Unit(benchmark::kMillisecond);

void MenuToggle(benchmark::State& bench) {
  BenchMachine m;
  state.parameters = {2.4, 0.6, 5.0};
  init_display();
  draw_plot();
  for (auto _ : bench) {
    show_menu();
    hide_menu();
  }
}
BENCHMARK(MenuToggle);

}  // namespace
}  // namespace gudgeon

BENCHMARK_MAIN();
