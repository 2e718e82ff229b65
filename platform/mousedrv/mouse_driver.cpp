/*
 * Answers the program's register calls from state that the host feeds in. Pointer moves update the
 * live position, button changes also queue a snapshot, and a read reports queued snapshots before
 * the live state. Without a host, reads do not wait and cursor changes are not announced.
 */
#include "platform/mousedrv/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace gudgeon {
namespace {

constexpr std::uint16_t driver_installed = 0xFFFF;
constexpr std::uint16_t button_count = 3;

std::int16_t to_signed(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

MouseRegisters MouseDriver::call(MouseRegisters in) {
  MouseRegisters out = in;
  switch (in.ax) {
    case 0:  // reset driver
      return reset();
    case 1:  // show cursor
      // Shows stop at 0 and are not saved up, while hides add up: two hides from 0 give -2 and
      // need two shows.
      set_cursor_level(std::min(cursor_level_ + 1, 0));
      return out;
    case 2:  // hide cursor
      set_cursor_level(cursor_level_ - 1);
      return out;
    case 3:  // read position and buttons
      return read_state();
    case 4:  // move cursor
      x_ = to_signed(in.cx);
      y_ = to_signed(in.dx);
      clamp_position();
      if (host_ != nullptr)
        host_->cursor_moved(x_, y_);
      return out;
    case 7:  // horizontal range
      min_x_ = to_signed(in.cx);
      max_x_ = to_signed(in.dx);
      // std::clamp needs its lower bound no greater than its upper, so reversed limits are swapped
      // first.
      if (min_x_ > max_x_)
        std::swap(min_x_, max_x_);
      clamp_position();
      return out;
    case 8:  // vertical range
      min_y_ = to_signed(in.cx);
      max_y_ = to_signed(in.dx);
      if (min_y_ > max_y_)
        std::swap(min_y_, max_y_);
      clamp_position();
      return out;
    case 15:  // mickey-to-pixel ratio, mickeys per 8 pixels
      mickeys_x_ = in.cx;
      mickeys_y_ = in.dx;
      return out;
    default:  // not offered: registers come back as they went in
      return out;
  }
}

// buttons_ is kept, since a button held across the reset is still down and button_changed compares
// against it.
MouseRegisters MouseDriver::reset() {
  set_cursor_level(-1);
  min_x_ = 0;
  max_x_ = 639;
  min_y_ = 0;
  max_y_ = 479;
  x_ = 320;
  y_ = 240;
  mickeys_x_ = 8;
  mickeys_y_ = 16;
  queue_.clear();
  last_read_was_idle_ = false;
  return {driver_installed, button_count, 0, 0};
}

MouseRegisters MouseDriver::read_state() {
  if (queue_.empty() && host_ != nullptr) {
    // A zero wait only collects what has arrived; it may call back into pointer_moved or
    // button_changed, so the queue is tested again afterwards.
    host_->wait_for_input(std::chrono::milliseconds{0});
    // Only a second read in a row with nothing new waits: a single read (the menu's) stays
    // instant, a polling loop sleeps.
    if (queue_.empty() && !moved_since_read_ && last_read_was_idle_) {
      host_->wait_for_input(idle_read_wait);
    }
  }
  const bool idle = queue_.empty() && !moved_since_read_;
  last_read_was_idle_ = idle;
  moved_since_read_ = false;
  if (queue_.empty()) {
    return {3, buttons_, static_cast<std::uint16_t>(x_), static_cast<std::uint16_t>(y_)};
  }
  // Copied before the pop destroys it. A quick left click queues 1 and 0, which four reads report
  // as 1, 1, 0, 0.
  const Snapshot next = queue_.front();
  if (--queue_.front().reads_left == 0)
    queue_.pop_front();
  return {3, next.buttons, static_cast<std::uint16_t>(next.x), static_cast<std::uint16_t>(next.y)};
}

void MouseDriver::pointer_moved(int x_px, int y_px) {
  // Narrowing 40000 directly would give -25536 and throw the pointer to the opposite edge;
  // saturated to 32767, it stays on its own side.
  const auto saturate = [](int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  };
  const std::int16_t old_x = x_;
  const std::int16_t old_y = y_;
  x_ = saturate(x_px);
  y_ = saturate(y_px);
  clamp_position();
  moved_since_read_ = moved_since_read_ || x_ != old_x || y_ != old_y;
}

void MouseDriver::button_changed(MouseButton button, bool down) {
  const auto bit = static_cast<std::uint16_t>(button);
  const std::uint16_t next = down ? (buttons_ | bit) : (buttons_ & ~bit);
  // A repeated report changes nothing and must not queue a state that would take up two reads.
  if (next == buttons_)
    return;
  buttons_ = next;
  queue_.push_back({buttons_, x_, y_, reads_per_state});
}

void MouseDriver::set_cursor_level(int level) {
  // Taken before the level changes, so the host hears only of real crossings: going from -1 to -2
  // is silent.
  const bool was_visible = cursor_visible();
  cursor_level_ = level;
  if (host_ != nullptr && was_visible != cursor_visible()) {
    host_->cursor_visibility_changed(cursor_visible());
  }
}

void MouseDriver::clamp_position() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

}  // namespace gudgeon
