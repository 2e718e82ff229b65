#include "platform/console/console_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <string>

#include "platform/console/keyboard.h"

namespace gudgeon {
namespace {

// A descriptor whose reads fail: a folder, as `gudgeon < /` gives it (EISDIR).
class FailingDescriptor {
 public:
  FailingDescriptor() : fd_(open("/", O_RDONLY | O_DIRECTORY)) {}
  ~FailingDescriptor() { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// And one that ends: a pipe whose writer has closed after `bytes`.
int ended_pipe(const std::string& bytes) {
  int fds[2];
  if (pipe(fds) != 0 ||
      write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    return -1;
  close(fds[1]);
  return fds[0];
}

TEST(ConsoleInput, AFailedReadIsAnErrorNamingItsCauseNeverTheEnd) {
  const FailingDescriptor folder;
  ASSERT_GE(folder.fd(), 0);
  {
    ConsoleInput console(folder.fd());
    std::istream in(&console);
    in.exceptions(std::ios::badbit);
    std::string line;
    try {
      std::getline(in, line);
      ADD_FAILURE() << "the line read was taken for the end";
    } catch (const InputError& error) {
      EXPECT_EQ(error.error_number(), EISDIR);
      EXPECT_STREQ(error.what(), "standard input: Is a directory");
    }
  }
  {
    // Without the exception asked for, the stream still tells it from the end.
    ConsoleInput console(folder.fd());
    std::istream in(&console);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(in.bad());
    EXPECT_FALSE(console.at_end());
  }
  for (const EndOfInput end : {EndOfInput::escape, EndOfInput::ignored}) {
    // The graphics phase's keys: not an Esc, however the end of input would count.
    ConsoleInput console(folder.fd());
    ConsoleKeyboard keyboard(console, end);
    EXPECT_THROW((void)keyboard.key_waiting(), InputError);
  }
}

TEST(ConsoleInput, TheEndOfInputIsStillTheEnd) {
  const int fd = ended_pipe("2.4\n");
  ASSERT_GE(fd, 0);
  ConsoleInput console(fd);
  std::istream in(&console);
  in.exceptions(std::ios::badbit);
  std::string line;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "2.4");
  EXPECT_FALSE(std::getline(in, line));
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.bad());
  EXPECT_TRUE(console.at_end());
  ConsoleKeyboard keyboard(console, EndOfInput::escape);
  ASSERT_TRUE(keyboard.key_waiting());
  EXPECT_EQ(keyboard.read_key(), escape_key);
  close(fd);
}

}  // namespace
}  // namespace gudgeon
