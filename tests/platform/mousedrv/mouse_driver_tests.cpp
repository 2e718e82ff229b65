#include "platform/mousedrv/mouse_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace gudgeon {
namespace {

using std::chrono::milliseconds;

class RecordingHost : public MouseHost {
 public:
  void wait_for_input(milliseconds timeout) override {
    waits.push_back(timeout);
    if (on_wait)
      on_wait();
  }
  void cursor_visibility_changed(bool visible) override { visibility.push_back(visible); }
  void cursor_moved(std::int16_t x, std::int16_t y) override { moves.push_back({x, y}); }

  std::function<void()> on_wait;
  std::vector<milliseconds> waits;
  std::vector<bool> visibility;
  std::vector<std::pair<int, int>> moves;
};

MouseRegisters fn(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  return {function, 0, cx, dx};
}

class MouseDriverTest : public testing::Test {
 protected:
  MouseRegisters read() { return driver.call(fn(3)); }
  RecordingHost host;
  MouseDriver driver{&host};
};

TEST_F(MouseDriverTest, ResetReportsADriverAndLeavesTheCursorHiddenInTheMiddle) {
  const MouseRegisters r = driver.call(fn(0));
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_FALSE(driver.cursor_visible());
  const MouseRegisters state = read();
  EXPECT_EQ(state.bx, 0);
  EXPECT_EQ(state.cx, 320);
  EXPECT_EQ(state.dx, 240);
}

struct CounterCase {
  const char* name;
  std::vector<std::uint16_t> functions;  // 1 show, 2 hide, after a reset
  bool visible;
};

TEST_F(MouseDriverTest, HideAndShowAreCountedAndAShowWithoutAHideDoesNothing) {
  const CounterCase cases[] = {
      {"reset alone", {}, false},
      {"reset then show", {1}, true},
      {"reset, show, show, hide", {1, 1, 2}, false},
      {"two hides need two shows", {1, 2, 2, 1}, false},
      {"two hides, two shows", {1, 2, 2, 1, 1}, true},
      {"hide then show cancel out while hidden", {2, 1}, false},
      {"menu hide/show then the wait's show", {2, 1, 1}, true},
  };
  for (const CounterCase& c : cases) {
    driver.call(fn(0));
    for (std::uint16_t f : c.functions)
      driver.call(fn(f));
    EXPECT_EQ(driver.cursor_visible(), c.visible) << c.name;
  }
}

TEST_F(MouseDriverTest, TellsTheHostOnlyWhenVisibilityFlips) {
  driver.call(fn(0));
  host.visibility.clear();
  driver.call(fn(1));  // shown
  driver.call(fn(1));  // no effect
  driver.call(fn(2));  // hidden
  driver.call(fn(2));  // still hidden
  driver.call(fn(1));  // still hidden
  driver.call(fn(1));  // shown
  EXPECT_EQ(host.visibility, (std::vector<bool>{true, false, true}));
}

TEST_F(MouseDriverTest, RangesIncludeTheirMaximumAndClampThePointer) {
  driver.call(fn(0));
  driver.call(fn(7, 0, 640));
  driver.call(fn(8, 0, 480));
  driver.pointer_moved(5000, 5000);
  EXPECT_EQ(read().cx, 640);
  EXPECT_EQ(read().dx, 480);
  driver.pointer_moved(-3, -70000);
  const MouseRegisters r = read();
  EXPECT_EQ(r.cx, 0);
  EXPECT_EQ(r.dx, 0);
  // Minimum and maximum given the wrong way round are swapped.
  driver.call(fn(7, 100, 50));
  driver.pointer_moved(10, 10);
  EXPECT_EQ(read().cx, 50);
}

TEST_F(MouseDriverTest, MoveSetsTheClampedPositionAndTellsTheHost) {
  driver.call(fn(0));
  driver.call(fn(4, 100, 200));
  EXPECT_EQ(read().cx, 100);
  driver.call(fn(4, 1000, 1000));
  const MouseRegisters r = read();
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 479);
  EXPECT_EQ(host.moves, (std::vector<std::pair<int, int>>{{100, 200}, {639, 479}}));
}

TEST_F(MouseDriverTest, KeepsTheMickeyRatio) {
  driver.call(fn(15, 8, 16));
  EXPECT_EQ(driver.mickeys_x(), 8);
  EXPECT_EQ(driver.mickeys_y(), 16);
}

TEST_F(MouseDriverTest, OtherFunctionsReturnTheirRegistersUnchanged) {
  const MouseRegisters in{11, 5, 6, 7};
  const MouseRegisters out = driver.call(in);
  EXPECT_EQ(out.bx, 5);
  EXPECT_EQ(out.cx, 6);
  EXPECT_EQ(out.dx, 7);
}

TEST_F(MouseDriverTest, AQuickClickBetweenTwoReadsIsSeenStateByState) {
  driver.call(fn(0));
  driver.pointer_moved(10, 20);
  driver.button_changed(MouseButton::left, true);
  driver.pointer_moved(30, 40);
  driver.button_changed(MouseButton::left, false);
  driver.pointer_moved(50, 60);
  for (int i = 0; i < 2; ++i) {
    const MouseRegisters down = read();
    EXPECT_EQ(down.bx, 1);
    EXPECT_EQ(down.cx, 10);
    EXPECT_EQ(down.dx, 20);
  }
  for (int i = 0; i < 2; ++i) {
    const MouseRegisters up = read();
    EXPECT_EQ(up.bx, 0);
    EXPECT_EQ(up.cx, 30);  // where it was let go
    EXPECT_EQ(up.dx, 40);
  }
  EXPECT_EQ(read().cx, 50);  // then the pointer as it is now
}

std::vector<int> states_seen(MouseDriver& driver, int reads) {
  std::vector<int> seen;
  for (int i = 0; i < reads; ++i)
    seen.push_back(driver.call(fn(3)).bx);
  return seen;
}

TEST_F(MouseDriverTest, ButtonStatesCombineBitsInTheOrderTheyHappen) {
  driver.button_changed(MouseButton::left, true);
  driver.button_changed(MouseButton::right, true);
  driver.button_changed(MouseButton::middle, true);
  driver.button_changed(MouseButton::middle, true);  // a repeat is no change
  driver.button_changed(MouseButton::left, false);
  driver.button_changed(MouseButton::right, false);
  driver.button_changed(MouseButton::middle, false);
  EXPECT_EQ(states_seen(driver, 13), (std::vector<int>{1, 1, 3, 3, 7, 7, 6, 6, 4, 4, 0, 0, 0}));
}

TEST_F(MouseDriverTest, OneStrayReadBetweenTwoClicksCannotSwallowThePress) {
  // Two quick clicks in one batch; the first is completed by a click wait, then a single
  // read for the pointer position (the menu's) comes before the next click wait.
  for (int i = 0; i < 2; ++i) {
    driver.button_changed(MouseButton::right, true);
    driver.button_changed(MouseButton::right, false);
  }
  EXPECT_EQ(states_seen(driver, 3), (std::vector<int>{2, 2, 0}));  // press and release seen
  read();                                                          // the stray read
  // The next click wait still finds the second press.
  const std::vector<int> next = states_seen(driver, 4);
  EXPECT_EQ(next, (std::vector<int>{2, 2, 0, 0}));
}

TEST_F(MouseDriverTest, OnlyASecondIdleReadInARowWaitsOnTheHost) {
  read();
  read();
  read();
  // Every read first takes what has arrived; the second and third also wait.
  EXPECT_EQ(host.waits, (std::vector<milliseconds>{milliseconds{0}, milliseconds{0},
                                                   MouseDriver::idle_read_wait, milliseconds{0},
                                                   MouseDriver::idle_read_wait}));
}

TEST_F(MouseDriverTest, InputArrivingDuringTheWaitIsReportedByThatRead) {
  read();
  host.on_wait = [&] {
    if (host.waits.back() == MouseDriver::idle_read_wait) {
      driver.button_changed(MouseButton::right, true);
    }
  };
  EXPECT_EQ(read().bx, 2);
  host.waits.clear();
  EXPECT_EQ(read().bx, 2);  // the change is held for a second read, which needs no wait
  EXPECT_TRUE(host.waits.empty());
  // Something new came: the first read after it does not wait either.
  read();
  EXPECT_EQ(host.waits, (std::vector<milliseconds>{milliseconds{0}}));
}

TEST_F(MouseDriverTest, AReadWithAPendingStateNeverWaits) {
  read();
  read();
  host.waits.clear();
  driver.button_changed(MouseButton::left, true);
  read();
  EXPECT_TRUE(host.waits.empty());
}

}  // namespace
}  // namespace gudgeon
