#include "platform/console/keyboard.h"

#include "platform/console/console_input.h"

#include <chrono>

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
  if (input_.byte_waiting()) {
    const int byte = input_.take_byte();
    if (byte == escape_key && sequences_ == KeySequences::terminal && next_byte_within_moment() &&
        input_.peek_byte() != escape_key) {
      skip_sequence();
      return other_key;
    }
    return byte;
  }
  return input_.at_end() && end_of_input_ == EndOfInput::escape ? escape_key : -1;
}

int ConsoleKeyboard::wait_descriptor() const {
  return input_.at_end() ? -1 : input_.fd();
}

// The bytes of one key arrive together; a person cannot type the next key this fast.
bool ConsoleKeyboard::next_byte_within_moment() {
  constexpr std::chrono::milliseconds moment{25};
  return input_.byte_waiting() || (input_.wait_readable(moment) && input_.byte_waiting());
}

void ConsoleKeyboard::skip_sequence() {
  const int introducer = input_.take_byte();
  if (introducer != '[' && introducer != 'O')
    return;  // Alt and a key
  if (introducer == 'O') {
    if (next_byte_within_moment())
      input_.take_byte();
    return;
  }
  // Parameter and intermediate bytes, then one final byte from "@" to "~".
  while (next_byte_within_moment()) {
    const int byte = input_.take_byte();
    if (byte >= 0x40 && byte <= 0x7E)
      return;
    if (byte < 0x20 || byte > 0x3F)
      return;
  }
}

}  // namespace gudgeon
