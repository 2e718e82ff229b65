// The terminal key decoder over any bytes on standard input: besides memory and
// undefined-behaviour faults, read as plain bytes the keys are the bytes; read from a
// terminal every key is a byte or 0 (a sequence), there are never more keys than bytes,
// the single-character keys come in the order of the bytes, input without Esc comes
// through unchanged, an Esc key needs an Esc byte, the end of input reads as Esc; and the
// keys are those of a decoder that sees the whole input at once.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/console/console_input.h"
#include "platform/console/keyboard.h"

namespace {

// The keys of `bytes` on a pipe that then ends, and the key read after the end.
std::vector<int> keys_of(const std::uint8_t* data, std::size_t size, gudgeon::KeySequences mode,
                         int& after_end) {
  using gudgeon::fuzz::require;
  int ends[2];
  require(pipe(ends) == 0, "a pipe");
  // The inputs are at most 4096 bytes, far below a pipe's buffer: the write never blocks.
  require(size == 0 || write(ends[1], data, size) == static_cast<ssize_t>(size), "written");
  close(ends[1]);
  std::vector<int> keys;
  {
    gudgeon::ConsoleInput input(ends[0]);
    gudgeon::ConsoleKeyboard keyboard(input, gudgeon::EndOfInput::escape, mode);
    for (;;) {
      if (!keyboard.key_waiting()) {
        input.wait_readable(std::chrono::milliseconds(-1));
        continue;
      }
      if (input.at_end())
        break;  // the key waiting is the end of input
      keys.push_back(keyboard.read_key());
      require(keys.size() <= size, "never more keys than bytes");
    }
    after_end = keyboard.read_key();
  }
  close(ends[0]);
  return keys;
}

// The keys a terminal's bytes stand for, decoded from the whole input at once: Esc then
// "O" and one byte, or "[" and bytes from 0x20 to 0x3F up to a final byte from 0x40 to
// 0x7E (any other byte ends it too), or Esc and another key (Alt), are each one key 0; Esc
// alone, last or before another Esc, is Esc.
std::vector<int> decoded(const std::vector<int>& bytes) {
  std::vector<int> keys;
  for (std::size_t i = 0; i < bytes.size();) {
    const int byte = bytes[i++];
    if (byte != gudgeon::escape_key || i == bytes.size() || bytes[i] == gudgeon::escape_key) {
      keys.push_back(byte);
      continue;
    }
    const int introducer = bytes[i++];
    if (introducer == 'O' && i < bytes.size()) {
      ++i;
    } else if (introducer == '[') {
      while (i < bytes.size()) {
        const int next = bytes[i++];
        if (next < 0x20 || next > 0x3F)
          break;
      }
    }
    keys.push_back(gudgeon::other_key);
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  using fuzz::require;
  const std::vector<int> bytes(data, data + size);
  int after_end = -1;
  require(keys_of(data, size, KeySequences::bytes, after_end) == bytes, "plain keys are the bytes");
  require(after_end == escape_key, "the end of input is Esc");

  const std::vector<int> keys = keys_of(data, size, KeySequences::terminal, after_end);
  require(after_end == escape_key, "the end of input is Esc on a terminal too");
  std::size_t escapes = 0;
  for (const int byte : bytes)
    escapes += byte == escape_key ? 1 : 0;
  if (escapes == 0) {
    require(keys == bytes, "input without Esc comes through unchanged");
    return 0;
  }
  std::size_t escape_keys = 0;
  std::size_t at = 0;  // in bytes: each single-character key is found at or after it
  for (const int key : keys) {
    require(key >= 0 && key <= 255, "a key is a byte or 0");
    escape_keys += key == escape_key ? 1 : 0;
    if (key == other_key)
      continue;
    while (at < bytes.size() && bytes[at] != key)
      ++at;
    require(at < bytes.size(), "single-character keys come in the order of the bytes");
    ++at;
  }
  require(escape_keys <= escapes, "an Esc key needs an Esc byte");
  require(keys == decoded(bytes), "the keys the bytes stand for");
  return 0;
}
