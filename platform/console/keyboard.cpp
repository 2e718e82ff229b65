#include "platform/console/keyboard.h"

#include "platform/console/console_input.h"

namespace gudgeon {

bool ConsoleKeyboard::key_waiting() {
  if (!window_keys_.empty() || input_.byte_waiting())
    return true;
  return end_of_input_ == EndOfInput::escape && input_.at_end();
}

int ConsoleKeyboard::read_key() {
  if (!window_keys_.empty()) {
    const int key = window_keys_.front();
    window_keys_.pop_front();
    return key;
  }
  if (input_.byte_waiting())
    return input_.take_byte();
  return input_.at_end() && end_of_input_ == EndOfInput::escape ? escape_key : -1;
}

}  // namespace gudgeon
