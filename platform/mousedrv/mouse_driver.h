// The emulated mouse driver: the software-interrupt interface of a DOS mouse driver
// (functions 0, 1, 2, 3, 4, 7, 8, 15) taking its registers as a value, fed by a host
// (a window, a script) through pointer_moved and button_changed.
// Invariants: the position stays inside the ranges; every button change is queued as it
// arrives and each queued state is reported by two reads in a row, so no click is lost
// however quickly it comes and goes, not even to a program that reads once for the
// pointer position between two click waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace gudgeon {

struct MouseRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
};

enum class MouseButton : std::uint16_t { left = 1, right = 2, middle = 4 };

// What the driver needs from the machine around it.
class MouseHost {
 public:
  virtual ~MouseHost() = default;
  // Delivers input that has arrived (pointer, buttons, keys), waiting up to `timeout`
  // for some when there is none yet; a negative timeout (`MouseDriver::idle_read_wait`)
  // waits until something arrives, however long that takes.
  virtual void wait_for_input(std::chrono::milliseconds timeout) = 0;
  // The hide/show counter crossed the visible threshold.
  virtual void cursor_visibility_changed(bool visible) = 0;
  // Function 4 moved the cursor; a real pointer follows.
  virtual void cursor_moved(std::int16_t x_px, std::int16_t y_px) = 0;
};

class MouseDriver {
 public:
  // A read that finds nothing new after one that found nothing either waits on the host
  // until input arrives, so that a polling loop sleeps instead of spinning and an idle
  // program never wakes; the hosts wake on every kind of input, so nothing is missed.
  static constexpr std::chrono::milliseconds idle_read_wait{-1};

  explicit MouseDriver(MouseHost* host = nullptr) : host_(host) {}
  void set_host(MouseHost* host) { host_ = host; }

  // The interrupt: function number in ax; results in bx, cx, dx (ax as the driver sets it).
  MouseRegisters call(MouseRegisters in);

  // --- host side ----------------------------------------------------------------------------
  void pointer_moved(int x_px, int y_px);  // clamped to the ranges
  void button_changed(MouseButton button, bool down);

  // --- inspection ---------------------------------------------------------------------------
  bool cursor_visible() const { return cursor_level_ == 0; }
  std::int16_t x_px() const { return x_; }
  std::int16_t y_px() const { return y_; }
  std::uint16_t buttons() const { return buttons_; }
  std::uint16_t mickeys_x() const { return mickeys_x_; }
  std::uint16_t mickeys_y() const { return mickeys_y_; }
  std::size_t pending_states() const { return queue_.size(); }

 private:
  struct Snapshot {
    std::uint16_t buttons;
    std::int16_t x;
    std::int16_t y;
    int reads_left;
  };
  static constexpr int reads_per_state = 2;

  MouseRegisters reset();
  MouseRegisters read_state();
  void set_cursor_level(int level);
  void clamp_position();

  MouseHost* host_ = nullptr;
  int cursor_level_ = -1;  // visible at 0; the reset leaves it hidden
  std::int16_t x_ = 320;
  std::int16_t y_ = 240;
  std::int16_t min_x_ = 0;
  std::int16_t max_x_ = 639;
  std::int16_t min_y_ = 0;
  std::int16_t max_y_ = 479;
  std::uint16_t mickeys_x_ = 8;
  std::uint16_t mickeys_y_ = 16;
  std::uint16_t buttons_ = 0;   // as the host last reported them
  std::deque<Snapshot> queue_;  // button changes not yet reported by a read
  bool last_read_was_idle_ = false;
  bool moved_since_read_ = false;
};

}  // namespace gudgeon
