/*
 * Sends window events with window coordinates through WindowInput and checks what comes out at the
 * other end: button states and positions from the mouse driver, and characters from the console
 * keyboard. The driver queues button changes, so tests drain it before comparing. Standard input
 * is replaced by a silent pipe, which leaves the window as the source of keys.
 */
#include "platform/present/sdl/window_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/console/console_input.h"
#include "platform/console/keyboard.h"

namespace gudgeon {
namespace {

struct DriverState {
  std::uint16_t buttons;
  std::uint16_t x;
  std::uint16_t y;
  friend bool operator==(const DriverState&, const DriverState&) = default;
};

// Lets a failed comparison print the states in readable form.
std::ostream& operator<<(std::ostream& out, const DriverState& s) {
  return out << "{" << s.buttons << " at " << s.x << "," << s.y << "}";
}

// Standard input that is open and has nothing in it.
struct EmptyPipe {
  // On failure both ends stay at -1, which SetUp checks before a test runs.
  EmptyPipe() {
    if (pipe(fds) != 0)
      fds[0] = fds[1] = -1;
  }
  ~EmptyPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  // The write end is kept open as long as the object lives; closing it earlier would turn "nothing
  // to read" into end of input.
  int fds[2] = {-1, -1};
};

// The window as the program sets it up: a 2x window and a driver whose ranges reach 640
// and 480.
class WindowInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(stdin_pipe.fds[0], 0);
    driver.call({0, 0, 0, 0});
    // The ranges include their maximum, so the driver itself would accept 640 and 480, one past
    // the last pixel.
    driver.call({7, 0, 0, 640});
    driver.call({8, 0, 0, 480});
    input.set_layout(layout_window(1280, 960, 1280, 960));
  }

  // The states the driver reports until nothing more is queued, each once.
  std::vector<DriverState> reported_states() {
    std::vector<DriverState> states;
    while (driver.pending_states() > 0) {
      const MouseRegisters r = driver.call({3, 0, 0, 0});
      const DriverState s{r.bx, r.cx, r.dx};
      // The driver holds a button state for two reads, so equal neighbours are merged. Two
      // separate changes that left the same buttons and position would be merged as well.
      if (states.empty() || states.back() != s)
        states.push_back(s);
    }
    return states;
  }

  std::vector<int> console_keys() {
    std::vector<int> keys;
    while (keyboard.key_waiting())
      keys.push_back(keyboard.read_key());
    return keys;
  }

  // The order matters: console takes its descriptor from the pipe, keyboard is built on console,
  // and input on driver and keyboard. Destruction runs the other way round.
  EmptyPipe stdin_pipe;
  ConsoleInput console{stdin_pipe.fds[0]};
  MouseDriver driver;
  ConsoleKeyboard keyboard{console, EndOfInput::ignored};
  WindowInput input{driver, keyboard};
};

TEST_F(WindowInputTest, EveryButtonChangeReachesTheDriverInOrderWhereItHappened) {
  struct Step {
    MouseButton button;
    bool down;
    int window_x;
    int window_y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<DriverState> states;
  };
  // In the 2x window positions are halved and rounded down: 801, 601 becomes 400, 300. Button bits
  // are 1 for left, 2 for right and 4 for middle. Each case ends with no button held and the queue
  // drained, so the cases can share one driver.
  const Case cases[] = {
      {"press and release in one batch, released after a move",
       {{MouseButton::left, true, 801, 601}, {MouseButton::left, false, 1001, 801}},
       {{1, 400, 300}, {0, 500, 400}}},
      {"left, right added, left let go, right let go",
       {{MouseButton::left, true, 11, 11},
        {MouseButton::right, true, 11, 11},
        {MouseButton::left, false, 11, 11},
        {MouseButton::right, false, 11, 11}},
       {{1, 5, 5}, {3, 5, 5}, {2, 5, 5}, {0, 5, 5}}},
      {"middle",
       {{MouseButton::middle, true, 0, 0}, {MouseButton::middle, false, 0, 0}},
       {{4, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    for (const Step& s : c.steps)
      input.button_changed(s.button, s.down, s.window_x, s.window_y);
    EXPECT_EQ(reported_states(), c.states) << c.name;
  }
}

TEST_F(WindowInputTest, ThePointerOverTheBarsIsOffTheScreenAndItsPressesAreNoClicks) {
  input.set_layout(layout_window(1400, 1000, 1400, 1000));  // image at (60, 20) to (1339, 979)
  // Puts the pointer at a known place, (861 - 60) / 2 = 400 and (621 - 20) / 2 = 300, so that a
  // bar position leaking through would move it.
  input.pointer_at(861, 621);
  ASSERT_EQ(driver.x_px(), 400);
  ASSERT_EQ(driver.y_px(), 300);
  struct Case {
    const char* name;
    int window_x;
    int window_y;
  };
  const Case bars[] = {
      {"top left corner, over the menu's Exit", 0, 0},
      {"left bar", 59, 500},
      {"top bar", 700, 19},
      {"right bar, one past the last column", 1340, 500},
      {"bottom bar, one past the last row", 700, 980},
      {"bottom right corner", 1399, 999},
  };
  for (const Case& c : bars) {
    EXPECT_FALSE(input.pointer_at(c.window_x, c.window_y)) << c.name;
    input.button_changed(MouseButton::left, true, c.window_x, c.window_y);
    input.button_changed(MouseButton::left, false, c.window_x, c.window_y);
    EXPECT_EQ(driver.x_px(), 400) << c.name;
    EXPECT_EQ(driver.y_px(), 300) << c.name;
    // Press and release are both dropped; a release queued alone would be a change the program
    // never saw begin.
    EXPECT_EQ(driver.pending_states(), 0u) << c.name;
  }
  // The image's own corners are on the screen.
  EXPECT_TRUE(input.pointer_at(60, 20));
  EXPECT_EQ(driver.x_px(), 0);
  EXPECT_TRUE(input.pointer_at(1339, 979));
  // (1339 - 60) / 2 = 639. The driver's range reaches 640, so this value comes from the layout and
  // not from clamping.
  EXPECT_EQ(driver.x_px(), 639);
  EXPECT_EQ(driver.y_px(), 479);
}

// The press was on the image and reached the driver, so its release must too, or the button would
// stay down. The position stays at the last one on the image.
TEST_F(WindowInputTest, AReleaseOverTheBarsEndsAClickWhereThePointerLeftTheImage) {
  input.set_layout(layout_window(1400, 1000, 1400, 1000));
  input.button_changed(MouseButton::right, true, 861, 621);
  input.pointer_at(1399, 500);
  input.button_changed(MouseButton::right, false, 1399, 500);
  EXPECT_EQ(reported_states(), (std::vector<DriverState>{{2, 400, 300}, {0, 400, 300}}));
}

TEST_F(WindowInputTest, ClosingTheWindowLetsGoOfHeldButtonsAndPressesEsc) {
  input.button_changed(MouseButton::left, true, 801, 601);
  input.button_changed(MouseButton::right, true, 801, 601);
  input.close_requested();
  const std::vector<DriverState> states = reported_states();
  ASSERT_FALSE(states.empty());
  // Just the final state is checked, which leaves the order in which the two buttons are let go
  // open.
  EXPECT_EQ(states.back().buttons, 0);
  EXPECT_EQ(console_keys(), std::vector<int>{escape_key});

  // With nothing held there is nothing to let go of.
  input.close_requested();
  EXPECT_EQ(driver.pending_states(), 0u);
  EXPECT_EQ(console_keys(), std::vector<int>{escape_key});
}

// Codes 1 to 127 pass unchanged. 0, 128, negative codes and codes with bit 30 set produce no key,
// and the queue is emptied after each case.
TEST_F(WindowInputTest, OnlyKeysWithACharacterBecomeConsoleKeys) {
  struct Case {
    std::int32_t key_code;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {27, {27}}, {'a', {'a'}}, {'\r', {'\r'}}, {127, {127}},         {1, {1}},
      {0, {}},    {128, {}},    {-1, {}},       {(1 << 30) | 58, {}},  // a function key: a code
                                                                       // with the scancode flag
  };
  for (const Case& c : cases) {
    input.key_pressed(c.key_code);
    EXPECT_EQ(console_keys(), c.keys) << c.key_code;
  }
}

}  // namespace
}  // namespace gudgeon
