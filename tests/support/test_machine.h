// A machine for tests of the program modules: a real graphics adapter and mouse driver,
// no keys, no console screen, and string streams. Installed for the fixture's lifetime,
// with the program state reset.
#pragma once

#include <deque>
#include <sstream>

#include "driver/program_state.h"
#include "platform/console/keyboard.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/vga/vga.h"

namespace gudgeon::testing_support {

class QueuedKeyboard final : public Keyboard {
 public:
  void push(int key) { keys_.push_back(key); }
  bool key_waiting() override { return !keys_.empty(); }
  int read_key() override {
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<int> keys_;
};

struct TestMachine {
  TestMachine() { state = ProgramState{}; }

  Vga vga;
  MouseDriver mouse;
  QueuedKeyboard keyboard;
  DetachedTextScreen text_screen;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Machine machine{vga, mouse, keyboard, text_screen, in, out, err};
  InstalledMachine installed{machine};
};

}  // namespace gudgeon::testing_support
