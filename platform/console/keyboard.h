// Console keys of the graphics phase: a test for a waiting key that never blocks and a
// read of one character without echo. Keys pressed in the window and bytes from standard
// input both arrive here; Esc is the character 27.
#pragma once

#include <cstdint>
#include <deque>

namespace gudgeon {

class ConsoleInput;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool key_waiting() = 0;
  // One character; call only after key_waiting() said so.
  virtual int read_key() = 0;
};

inline constexpr int escape_key = 27;

// A terminal sends arrow and function keys as Esc followed by "[" or "O" and more bytes,
// and Alt with a key as Esc and that key; read from a terminal, each is one key that is not
// Esc (reported as 0, as DOS reports its extended keys), so only Esc itself ends a wait.
enum class KeySequences { bytes, terminal };

// Any key that is not a single character.
inline constexpr int other_key = 0;

// What the end of standard input means: without a pointing device nothing else could
// end the run, so there it is the Esc key; beside a window it means nothing.
enum class EndOfInput { ignored, escape };

class ConsoleKeyboard final : public Keyboard {
 public:
  ConsoleKeyboard(ConsoleInput& input, EndOfInput end_of_input,
                  KeySequences sequences = KeySequences::bytes)
      : input_(input), end_of_input_(end_of_input), sequences_(sequences) {}

  void push_key(std::uint8_t key) { window_keys_.push_back(key); }
  void set_end_of_input(EndOfInput end_of_input) { end_of_input_ = end_of_input; }
  bool key_waiting() override;
  int read_key() override;
  // The descriptor a wait for keys must wake on; -1 once standard input has ended.
  int wait_descriptor() const;

 private:
  bool next_byte_within_moment();
  void skip_sequence();

  ConsoleInput& input_;
  EndOfInput end_of_input_;
  KeySequences sequences_;
  std::deque<std::uint8_t> window_keys_;
};

}  // namespace gudgeon
