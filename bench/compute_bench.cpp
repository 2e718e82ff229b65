// Workloads of one run, measured on their own: the sweep, the report's formatting, the
// whole plot, a long curve, and the menu's save-under.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

#include "display/display_setup.h"
#include "display/plot.h"
#include "driver/program_state.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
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
