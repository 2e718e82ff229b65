#include "driver/launch.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "driver/options.h"
#include "driver/output_names.h"
#include "driver/program.h"
#include "driver/version.h"
#include "platform/console/console_input.h"
#include "platform/console/console_output.h"
#include "platform/console/keyboard.h"
#include "platform/console/terminal.h"
#include "platform/console/text_screen.h"
#include "platform/cpu/cpu_count.h"
#include "platform/machine.h"
#include "platform/memory/freed_blocks.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/present/headless/headless_presenter.h"
#include "platform/present/window_module.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

// --help and --version: their text and nothing else. A text that cannot be written
// (a closed or full standard output) is a failure, not a silent success.
int print_and_exit(const std::string& text) {
  std::cout << text << std::flush;
  if (std::cout)
    return 0;
  std::cerr << "gudgeon: standard output: write error\n";
  return 1;
}

// `console_fd`: where the dialogue, the closing line and the messages go; standard error
// when an output takes standard output, which must then carry that file's bytes alone.
int run(const Options& options, int console_fd) {
  const bool batch = options.mode == RunMode::batch;
  install_exit_signals();
  ConsoleInput console(standard_input_fd);
  std::istream in(&console);
  // A failed read is not the end of input: it ends the run, and the answers with it.
  in.exceptions(std::ios::badbit);
  ConsoleOutput console_output(console_fd);
  std::ostream out(&console_output);

  // A batch run leaves the terminal alone: no alternate screen, no key mode.
  const std::unique_ptr<TerminalScreen> terminal_screen =
      batch ? nullptr : TerminalScreen::open(console_fd, out);
  DetachedTextScreen detached_screen;
  TextScreen& text_screen =
      terminal_screen ? static_cast<TextScreen&>(*terminal_screen) : detached_screen;
  const std::unique_ptr<TerminalKeys> terminal_keys =
      batch ? nullptr : TerminalKeys::open(standard_input_fd);

  Vga vga;
  MouseDriver mouse;
  ConsoleKeyboard keyboard(
      console, EndOfInput::escape,
      is_terminal(standard_input_fd) ? KeySequences::terminal : KeySequences::bytes);
  // Connected before the first prompt, so that the window opens quickly after the last.
  // A batch run never connects to the display, so it cannot open a window by accident.
  const bool may_open_window = !batch && options.screen == ScreenChoice::automatic;
  std::string why_not;
  const std::unique_ptr<Presenter> window =
      may_open_window && !named_display().empty()
          ? load_window_presenter(vga, mouse, keyboard, why_not)
          : nullptr;
  if (window)
    keyboard.set_end_of_input(EndOfInput::ignored);
  // Quiet, only a display that failed is worth a line: no display at all is no fault.
  const bool quiet_note = options.verbosity == Verbosity::quiet && why_not.empty();
  const HeadlessNote note = batch || quiet_note                        ? HeadlessNote::none
                            : options.screen == ScreenChoice::headless ? HeadlessNote::chosen
                                                                       : HeadlessNote::no_display;
  HeadlessPresenter headless(console, std::cerr, why_not, note);
  Presenter& presenter = window ? *window : static_cast<Presenter&>(headless);
  mouse.set_host(&presenter);
  vga.set_mode_observer([&](std::int16_t mode) {
    presenter.video_mode_changed(mode);
    if (terminal_keys && mode == video_mode_graphics)
      terminal_keys->enter_key_mode();
    if (terminal_keys && mode == video_mode_text)
      terminal_keys->leave_key_mode();
  });

  Machine machine{
      vga,       mouse,
      keyboard,  text_screen,
      in,        out,
      std::cerr, is_terminal(standard_error_fd) ? StreamKind::terminal : StreamKind::file_or_pipe};
  machine.cpus = usable_cpus();
  const InstalledMachine installed(machine);
  const int code = run_program(options);
  // Success means the user saw the closing line; the files are safe either way.
  out.flush();
  if (console_output.error_number() != 0) {
    std::cerr << "gudgeon: "
              << (console_fd == standard_output_fd ? "standard output" : "standard error") << ": "
              << std::strerror(console_output.error_number()) << '\n';
    return 1;
  }
  return code;
}

}  // namespace

int launch(std::span<const char* const> arguments) {
  install_out_of_memory_handler();
  keep_freed_blocks();
  // Nothing happens before the command line is known to be good: no terminal mode, no
  // display connection, no file.
  const ParsedOptions parsed = parse_options(arguments);
  switch (parsed.outcome) {
    case ParseOutcome::help:
      return print_and_exit(usage_text);
    case ParseOutcome::version:
      return print_and_exit(std::string("gudgeon ") + gudgeon_version + "\n");
    case ParseOutcome::usage_error:
      std::cerr << "gudgeon: " << parsed.error << "\nTry 'gudgeon --help'.\n" << std::flush;
      return 2;
    case ParseOutcome::run:
      break;
  }
  // Before the outputs are looked at, so that "-" on a closed standard output fails as a
  // write, not as a name.
  keep_standard_descriptors_open();
  const OutputCheck outputs = check_outputs(parsed.options);
  if (!outputs.error.empty()) {
    std::cerr << "gudgeon: " << outputs.error << "\nTry 'gudgeon --help'.\n" << std::flush;
    return 2;
  }
  // Caught out here, once run() has given the terminal back, so that the line is on the
  // screen the user returns to. Every file is written whole or not at all, so one that was
  // not finished is left as it was.
  try {
    return run(parsed.options,
               outputs.standard_output_taken ? standard_error_fd : standard_output_fd);
  } catch (const InputError& error) {
    std::cerr << "gudgeon: " << error.what() << '\n' << std::flush;
  } catch (const std::bad_alloc&) {  // an array too long for any memory
    std::cerr << "gudgeon: out of memory\n" << std::flush;
  }
  return 1;
}

}  // namespace gudgeon
