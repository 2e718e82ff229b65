// window_startup: one run of the real program on the real machine with the desktop window,
// timed from inside: the Enter that answers the third prompt is typed the moment that
// prompt has been written, and the run ends with Esc as soon as the first picture (plot and
// menu) has been presented. Prints one line of figures; bench/run takes medians.
// Run it in a scratch directory (the report is written there) with DISPLAY set.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "driver/program.h"
#include "platform/console/console_input.h"
#include "platform/console/keyboard.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/present/sdl/window_presenter.h"
#include "platform/vga/vga.h"

namespace {

using Clock = std::chrono::steady_clock;
using gudgeon::Presenter;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

long resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

// The program's standard output, discarded, watched for a text; `on_text` runs as soon
// as its last character has been written.
class OutputWatch final : public std::streambuf {
 public:
  OutputWatch(std::string text, std::function<void()> on_text)
      : text_(std::move(text)), on_text_(std::move(on_text)) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      take(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i)
      take(s[i]);
    return n;
  }

 private:
  void take(char c) {
    tail_ += c;
    if (tail_.size() > text_.size())
      tail_.erase(0, tail_.size() - text_.size());
    if (tail_ == text_)
      on_text_();
  }

  std::string text_;
  std::function<void()> on_text_;
  std::string tail_;
};

struct Timings {
  Clock::time_point enter;         // the third answer's line end is in standard input
  Clock::time_point graphics;      // graphics mode entered
  Clock::time_point window_open;   // the window exists
  Clock::time_point drawn_at;      // plot and menu drawn, the first present about to start
  Clock::time_point plot_on_view;  // the first present has finished
  long resident_kb = -1;           // with the window open and the plot on view
  bool drawn = false;              // the framebuffer changed between mode set and present
};

// Passes everything to the window presenter and notes when things happen.
class TimedPresenter final : public Presenter {
 public:
  TimedPresenter(Presenter& inner, gudgeon::Vga& vga, gudgeon::ConsoleKeyboard& keyboard,
                 Timings& timings)
      : inner_(inner), vga_(vga), keyboard_(keyboard), timings_(timings) {}

  void video_mode_changed(std::int16_t mode) override {
    const bool first_graphics = mode == gudgeon::video_mode_graphics && !in_graphics_;
    if (first_graphics) {
      timings_.graphics = Clock::now();
      in_graphics_ = true;
    }
    inner_.video_mode_changed(mode);
    if (first_graphics) {
      timings_.window_open = Clock::now();
      mode_generation_ = vga_.generation();
    }
  }

  // The first wait of the graphics phase comes after the plot and the menu are drawn, and
  // the window presenter presents before it takes events.
  void wait_for_input(std::chrono::milliseconds timeout) override {
    const std::uint64_t generation = vga_.generation();
    const Clock::time_point called = Clock::now();
    inner_.wait_for_input(timeout);
    if (in_graphics_ && !measured_) {
      timings_.drawn_at = called;
      timings_.plot_on_view = Clock::now();
      timings_.resident_kb = resident_kb();
      timings_.drawn = generation != mode_generation_;
      measured_ = true;
      keyboard_.push_key(gudgeon::escape_key);
    }
  }

  void cursor_visibility_changed(bool visible) override {
    inner_.cursor_visibility_changed(visible);
  }
  void cursor_moved(std::int16_t x_px, std::int16_t y_px) override {
    inner_.cursor_moved(x_px, y_px);
  }

 private:
  Presenter& inner_;
  gudgeon::Vga& vga_;
  gudgeon::ConsoleKeyboard& keyboard_;
  Timings& timings_;
  bool in_graphics_ = false;
  bool measured_ = false;
  std::uint64_t mode_generation_ = 0;
};

}  // namespace

int main() {
  int answers[2];
  if (pipe(answers) != 0) {
    std::perror("window_startup: pipe");
    return 2;
  }
  // The first two answers are typed ahead; the third waits for its prompt.
  if (write(answers[1], "\n\n", 2) != 2) {
    std::perror("window_startup: write");
    return 2;
  }

  gudgeon::ConsoleInput console(answers[0]);
  std::istream in(&console);
  gudgeon::Vga vga;
  gudgeon::MouseDriver mouse;
  gudgeon::ConsoleKeyboard keyboard(console, gudgeon::EndOfInput::ignored);
  gudgeon::DetachedTextScreen text_screen;

  const Clock::time_point connect_start = Clock::now();
  std::string why_not;
  const std::unique_ptr<Presenter> window =
      gudgeon::open_window_presenter(vga, mouse, keyboard, why_not);
  const Clock::time_point connected = Clock::now();
  if (!window) {
    std::cerr << "window_startup: no window: " << why_not << '\n';
    return 2;
  }

  Timings timings;
  TimedPresenter presenter(*window, vga, keyboard, timings);
  mouse.set_host(&presenter);
  vga.set_mode_observer([&](std::int16_t mode) { presenter.video_mode_changed(mode); });

  bool typed = false;
  OutputWatch watch("Angular increment [5 deg] ? ", [&] {
    timings.enter = Clock::now();
    typed = write(answers[1], "\n", 1) == 1;
  });
  std::ostream out(&watch);

  gudgeon::Machine machine{vga, mouse, keyboard, text_screen, in, out, std::cerr};
  const gudgeon::InstalledMachine installed(machine);
  const int code = gudgeon::run_program();
  close(answers[1]);
  close(answers[0]);
  if (code != 0 || !typed || !timings.drawn) {
    std::cerr << "window_startup: the run did not go as planned (exit code " << code << ")\n";
    return 2;
  }

  std::cout << "connect_ms " << ms_between(connect_start, connected) << " enter_to_plot_ms "
            << ms_between(timings.enter, timings.plot_on_view) << " window_open_ms "
            << ms_between(timings.graphics, timings.window_open) << " present_ms "
            << ms_between(timings.drawn_at, timings.plot_on_view) << " resident_kb "
            << timings.resident_kb << '\n';
  return 0;
}
