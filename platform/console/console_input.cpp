/*
 * Fills one buffer from a descriptor and serves it both to stream reads and to single-byte key
 * reads. Each path looks at the buffered bytes first and turns to the descriptor only when none
 * are left. Once a read reports the end, no further read is made.
 */
#include "platform/console/console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console/terminal.h"

namespace gudgeon {
namespace {

bool poll_readable(int fd, int timeout_ms) {
  pollfd request{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&request, 1, timeout_ms);
    // A hang-up or error also makes poll return a positive count, so the read that follows finds
    // the end or the failure.
    if (ready >= 0)
      return ready > 0;
    if (errno != EINTR)
      return true;  // let the read report the failure
  }
}

}  // namespace

InputError::InputError(int error_number)
    : std::runtime_error(std::string("standard input: ") + std::strerror(error_number)),
      error_number_(error_number) {}

// Overwrites the buffer from its start, so callers must have used up every byte in it.
bool ConsoleInput::refill() {
  for (;;) {
    const ssize_t count = read(fd_, buffer_.data(), buffer_.size());
    if (count > 0) {
      note_echoed_input(fd_, buffer_.data(), static_cast<std::size_t>(count));
      setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
      return true;
    }
    if (count == 0) {
      end_ = true;
      return false;
    }
    if (errno == EINTR)
      continue;
    // Inherited non-blocking: wait as a blocking read would have.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      poll_readable(fd_, -1);
      continue;
    }
    throw InputError(errno);
  }
}

ConsoleInput::int_type ConsoleInput::underflow() {
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  if (end_ || !refill())
    return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

bool ConsoleInput::byte_waiting() {
  if (gptr() < egptr())
    return true;
  // A descriptor at its end polls as readable too; refill() then sets end_ and the answer is
  // false.
  if (end_ || !poll_readable(fd_, 0))
    return false;
  return refill();
}

// Bytes come back as 0 to 255, so 0xFF is 255 and can't be mistaken for the -1 of the end.
int ConsoleInput::take_byte() {
  const int_type c = sbumpc();
  return traits_type::eq_int_type(c, traits_type::eof())
             ? -1
             : static_cast<unsigned char>(traits_type::to_char_type(c));
}

int ConsoleInput::peek_byte() {
  const int_type c = sgetc();
  return traits_type::eq_int_type(c, traits_type::eof())
             ? -1
             : static_cast<unsigned char>(traits_type::to_char_type(c));
}

bool ConsoleInput::wait_readable(std::chrono::milliseconds timeout) {
  // The end counts as ready, so true doesn't promise a byte.
  if (gptr() < egptr() || end_)
    return true;
  return poll_readable(fd_, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
}

}  // namespace gudgeon
