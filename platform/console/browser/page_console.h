// The page as the console: #console shows what a terminal would (the program's output and
// error, the answers echoed as they are typed), the keys typed anywhere in the page are the
// console's, read a line at a time during the dialogue and one key at a time during the
// graphics phase. Every wait hands the browser back its thread until input arrives.
#pragma once

#include <array>
#include <chrono>
#include <streambuf>

#include "platform/console/keyboard.h"

namespace gudgeon {

// Standard output (buffered: bytes reach #console at every flush and when the buffer is
// full) or standard error (unbuffered, as stderr is, so that its lines land among the
// output where they were written). A flush that comes long after the browser last had its
// thread gives it back for a moment, so that a long report's progress line is drawn and
// the page keeps answering.
enum class Buffering { buffered, unbuffered };

class PageOutput final : public std::streambuf {
 public:
  explicit PageOutput(Buffering buffering) {
    if (buffering == Buffering::buffered)
      setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~PageOutput() override { sync(); }
  PageOutput(const PageOutput&) = delete;
  PageOutput& operator=(const PageOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void drain();
  std::array<char, 4096> buffer_{};
};

// Standard input: the lines typed at the page, each given whole once Enter ends it.
class PageLineInput final : public std::streambuf {
 public:
  PageLineInput() = default;
  PageLineInput(const PageLineInput&) = delete;
  PageLineInput& operator=(const PageLineInput&) = delete;

 protected:
  int_type underflow() override;

 private:
  std::array<char, 1024> buffer_{};
};

// The keys of the graphics phase.
class PageKeyboard final : public Keyboard {
 public:
  bool key_waiting() override;
  int read_key() override;
};

// Graphics mode reads keys one at a time, unechoed; text mode reads lines.
void set_page_key_mode(bool on);

// Empties what the page still holds of an earlier run: typed lines, keys, the transcript.
void reset_page_console();

// Blocks (yielding to the browser) until a key or pointer event is waiting, or until the
// timeout passes; a negative timeout never passes.
void wait_for_page_input(std::chrono::milliseconds timeout);

}  // namespace gudgeon
