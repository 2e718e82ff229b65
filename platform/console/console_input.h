// Standard input as one buffer shared by the line reads of the prompts (as a streambuf)
// and the key reads of the graphics phase, so that bytes that arrive together with the
// last answer (an Esc in a pipe, say) are not lost between two layers of buffering.
#pragma once

#include <array>
#include <chrono>
#include <streambuf>

namespace gudgeon {

class ConsoleInput : public std::streambuf {
 public:
  explicit ConsoleInput(int fd) : fd_(fd) {}
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // Whether a byte can be taken without blocking; reads what the descriptor has ready.
  bool byte_waiting();
  // The next byte; blocks if none is waiting. -1 at the end of input.
  int take_byte();
  // The next byte without taking it; blocks if none is waiting. -1 at the end of input.
  int peek_byte();
  // True once the descriptor reported the end (or failed) and the buffer is empty.
  bool at_end() const { return end_ && gptr() == egptr(); }
  // Blocks until a byte or the end is there, or the timeout passes (never, if negative).
  bool wait_readable(std::chrono::milliseconds timeout);
  int fd() const { return fd_; }

 protected:
  int_type underflow() override;

 private:
  // One read(2) into the empty buffer; false at the end or on error.
  bool refill();

  int fd_;
  bool end_ = false;
  std::array<char, 4096> buffer_{};
};

}  // namespace gudgeon
