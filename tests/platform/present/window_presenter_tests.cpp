#include "platform/present/sdl/window_presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/console/console_input.h"
#include "platform/console/keyboard.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

// ctest runs every test in a process of its own, so the environment can be set for it.
// The unreachable display is tried end to end (tests/e2e/window), where the system
// libraries' own leaks are accounted for.
TEST(OpenWindowPresenter, RefusesADesktopThatOnlyOffersTheOffscreenDriver) {
  ASSERT_EQ(setenv("SDL_VIDEODRIVER", "offscreen", 1), 0);
  Vga vga;
  MouseDriver mouse;
  ConsoleInput console{STDIN_FILENO};
  ConsoleKeyboard keyboard{console, EndOfInput::escape};
  std::string why_not;
  EXPECT_EQ(open_window_presenter(vga, mouse, keyboard, why_not), nullptr);
  EXPECT_NE(why_not.find("offscreen"), std::string::npos) << why_not;
}

}  // namespace
}  // namespace gudgeon
