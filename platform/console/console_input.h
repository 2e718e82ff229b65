// Standard input as one buffer shared by the line reads of the prompts (as a streambuf)
// and the key reads of the graphics phase, so that bytes that arrive together with the
// last answer (an Esc in a pipe, say) are not lost between two layers of buffering.
#pragma once

#include <array>
#include <chrono>
#include <stdexcept>
#include <streambuf>

namespace gudgeon {

// A read of standard input that failed (EIO from a terminal that has gone, EISDIR from a
// folder), which is not its end: nothing read so far may be taken for the user's answers.
// Thrown by the reads; through an istream with badbit among its exceptions() it reaches
// the caller unchanged.
class InputError : public std::runtime_error {
 public:
  explicit InputError(int error_number);
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

class ConsoleInput : public std::streambuf {
 public:
  explicit ConsoleInput(int fd) : fd_(fd) {}
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // Every read below throws InputError when the descriptor fails.
  // Whether a byte can be taken without blocking; reads what the descriptor has ready.
  bool byte_waiting();
  // The next byte; blocks if none is waiting. -1 at the end of input.
  int take_byte();
  // The next byte without taking it; blocks if none is waiting. -1 at the end of input.
  int peek_byte();
  // True once the descriptor reported the end and the buffer is empty.
  bool at_end() const { return end_ && gptr() == egptr(); }
  // Blocks until a byte or the end is there, or the timeout passes (never, if negative).
  bool wait_readable(std::chrono::milliseconds timeout);
  int fd() const { return fd_; }

 protected:
  int_type underflow() override;

 private:
  // One read(2) into the empty buffer; false at the end.
  bool refill();

  int fd_;
  bool end_ = false;
  std::array<char, 4096> buffer_{};
};

}  // namespace gudgeon
