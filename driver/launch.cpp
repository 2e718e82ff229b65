#include "driver/launch.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "driver/program.h"
#include "platform/console/console_input.h"
#include "platform/console/keyboard.h"
#include "platform/console/terminal.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/present/headless/headless_presenter.h"
#include "platform/present/window_module.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

bool desktop_named() {
  return !named_display().empty();
}

}  // namespace

int launch() {
  install_exit_signals();
  ConsoleInput console(standard_input_fd);
  std::istream in(&console);

  const std::unique_ptr<TerminalScreen> terminal_screen =
      TerminalScreen::open(standard_output_fd, std::cout);
  DetachedTextScreen detached_screen;
  TextScreen& text_screen =
      terminal_screen ? static_cast<TextScreen&>(*terminal_screen) : detached_screen;
  const std::unique_ptr<TerminalKeys> terminal_keys = TerminalKeys::open(standard_input_fd);

  Vga vga;
  MouseDriver mouse;
  ConsoleKeyboard keyboard(
      console, EndOfInput::escape,
      is_terminal(standard_input_fd) ? KeySequences::terminal : KeySequences::bytes);
  // Connected before the first prompt, so that the window opens quickly after the last.
  std::string why_not;
  const std::unique_ptr<Presenter> window =
      desktop_named() ? load_window_presenter(vga, mouse, keyboard, why_not) : nullptr;
  if (window)
    keyboard.set_end_of_input(EndOfInput::ignored);
  HeadlessPresenter headless(console, std::cerr, why_not);
  Presenter& presenter = window ? *window : static_cast<Presenter&>(headless);
  mouse.set_host(&presenter);
  vga.set_mode_observer([&](std::int16_t mode) {
    presenter.video_mode_changed(mode);
    if (terminal_keys && mode == video_mode_graphics)
      terminal_keys->enter_key_mode();
    if (terminal_keys && mode == video_mode_text)
      terminal_keys->leave_key_mode();
  });

  Machine machine{vga, mouse, keyboard, text_screen, in, std::cout, std::cerr};
  const InstalledMachine installed(machine);
  return run_program();
}

}  // namespace gudgeon
