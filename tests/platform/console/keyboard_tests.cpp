/*
 * Checks which key codes come out of a ConsoleKeyboard for given input bytes. Each test writes
 * into a pipe, whose read end feeds a ConsoleInput that the keyboard draws on, and then compares
 * the keys with those expected. Bytes are written before the keys are asked for, and the writer is
 * closed only where the end of input matters.
 */
#include "platform/console/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/console_input.h"

namespace gudgeon {
namespace {

// Standard input as a pipe the test writes into.
class PipeInput {
 public:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failure is
  // thrown.
  PipeInput() {
    if (pipe(fds_) != 0)
      throw std::runtime_error("pipe");
  }
  ~PipeInput() {
    close_writer();
    close(fds_[0]);
  }
  void write_bytes(const std::string& bytes) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_writer() {
    if (fds_[1] >= 0)
      close(fds_[1]);
    // The mark keeps the destructor's second call from closing a descriptor number that may since
    // have been given to something else.
    fds_[1] = -1;
  }
  int reader() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

// Ends only when key_waiting turns false, so its callers here ignore the end of input and keep the
// writer open.
std::vector<int> keys_of(ConsoleKeyboard& keyboard) {
  std::vector<int> keys;
  while (keyboard.key_waiting())
    keys.push_back(keyboard.read_key());
  return keys;
}

TEST(ConsoleKeyboard, ReadsBytesOneAtATimeAndWindowKeysFirst) {
  PipeInput pipe;
  ConsoleInput input(pipe.reader());
  ConsoleKeyboard keyboard(input, EndOfInput::ignored);
  EXPECT_FALSE(keyboard.key_waiting());
  pipe.write_bytes("ab\x1b");
  // Pushed after the bytes were written, yet expected ahead of them.
  keyboard.push_key('w');
  EXPECT_EQ(keys_of(keyboard), (std::vector<int>{'w', 'a', 'b', 27}));
}

TEST(ConsoleKeyboard, TheEndOfInputIsEscOnlyWhereNothingElseCouldEndTheWait) {
  for (const EndOfInput end : {EndOfInput::escape, EndOfInput::ignored}) {
    PipeInput pipe;
    ConsoleInput input(pipe.reader());
    ConsoleKeyboard keyboard(input, end);
    pipe.write_bytes("x");
    pipe.close_writer();
    EXPECT_TRUE(keyboard.key_waiting());
    EXPECT_EQ(keyboard.read_key(), 'x');
    if (end == EndOfInput::escape) {
      EXPECT_TRUE(keyboard.key_waiting());
      EXPECT_EQ(keyboard.read_key(), 27);
    } else {
      EXPECT_FALSE(keyboard.key_waiting());
    }
  }
}

TEST(ConsoleKeyboard, TerminalKeySequencesAndAltKeysAreOneKeyThatIsNotEsc) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  };
  // In the page down case the sequence stops at '~', so the 'q' behind it must remain a key of its
  // own.
  const Case cases[] = {
      {"arrow", "\x1b[A", {other_key}},
      {"arrow with modifiers", "\x1b[1;5D", {other_key}},
      {"function key", "\x1bOP", {other_key}},
      {"page down", "\x1b[6~q", {other_key, 'q'}},
      {"Esc alone", "\x1b", {27}},
      {"Alt and a letter", "\x1bx", {other_key}},
      {"Esc twice", "\x1b\x1b", {27, 27}},
      {"two arrows then Esc", "\x1b[B\x1b[C\x1b", {other_key, other_key, 27}},
  };
  for (const Case& c : cases) {
    PipeInput pipe;
    ConsoleInput input(pipe.reader());
    ConsoleKeyboard keyboard(input, EndOfInput::ignored, KeySequences::terminal);
    pipe.write_bytes(c.bytes);
    EXPECT_EQ(keys_of(keyboard), c.keys) << c.name;
  }
}

// The same three bytes are a single other_key under KeySequences::terminal.
TEST(ConsoleKeyboard, FromAPipeEveryByteIsAKey) {
  PipeInput pipe;
  ConsoleInput input(pipe.reader());
  ConsoleKeyboard keyboard(input, EndOfInput::ignored, KeySequences::bytes);
  pipe.write_bytes("\x1b[A");
  EXPECT_EQ(keys_of(keyboard), (std::vector<int>{27, '[', 'A'}));
}

TEST(ConsoleInput, SharesOneBufferBetweenLinesAndKeys) {
  PipeInput pipe;
  ConsoleInput input(pipe.reader());
  std::istream in(&input);
  ConsoleKeyboard keyboard(input, EndOfInput::escape);
  // The answers and a key arrive in one read; the key must not vanish with the lines.
  pipe.write_bytes("2.4\n\n\x1bz");
  pipe.close_writer();
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "2.4");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_key(), 27);
  // No KeySequences was given to this keyboard, and Esc followed by 'z' arrives as two keys, not
  // as one Alt key.
  EXPECT_EQ(keyboard.read_key(), 'z');
}

}  // namespace
}  // namespace gudgeon
