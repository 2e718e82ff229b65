/*
 * Buffers output for a descriptor and keeps the first write error, after which drain() discards
 * what it is given and reports failure.
 */
#include "platform/console/console_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gudgeon {

bool ConsoleOutput::drain() {
  const char* from = pbase();
  const char* const end = pptr();
  while (error_number_ == 0 && from < end) {
    const ssize_t written = write(fd_, from, static_cast<std::size_t>(end - from));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in and the loop can't spin.
      error_number_ = written < 0 ? errno : EIO;
      break;
    }
    from += written;
  }
  // Emptied after a failure too, which drops the unwritten bytes.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_number_ == 0;
}

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
  if (!drain())
    return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize ConsoleOutput::xsputn(const char* bytes, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    // With 4000 bytes held, a 200-byte write copies 96, drains the full 4096 and then buffers the
    // other 104.
    if (pptr() == epptr() && !drain())
      return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize part = count - done < room ? count - done : room;
    traits_type::copy(pptr(), bytes + done, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    done += part;
  }
  return done;
}

int ConsoleOutput::sync() {
  return drain() ? 0 : -1;
}

void keep_standard_descriptors_open() {
  // Ascending order matters: with 0 and 1 both closed, the first open() gets 0 and the next gets
  // 1.
  for (const int fd : {0, 1, 2}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // open() takes the lowest free number, which is this one.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened != fd && opened >= 0)
      close(opened);
  }
}

}  // namespace gudgeon
