// Standard output as a stream that remembers why it failed. A closed descriptor, a full
// device or a pipe whose reader has gone must not pass for success, and the first reason
// is the one worth reporting; after it, output is dropped rather than retried.
#pragma once

#include <array>
#include <streambuf>

namespace gudgeon {

class ConsoleOutput : public std::streambuf {
 public:
  explicit ConsoleOutput(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~ConsoleOutput() override { sync(); }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // The errno value of the first failed write, 0 while every byte got through.
  int error_number() const { return error_number_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();  // writes out the buffer; false once a write has failed

  int fd_;
  int error_number_ = 0;
  std::array<char, 4096> buffer_{};
};

// Standard input, output and error that are closed at start are opened on /dev/null,
// output and error read-only: a file the program opens later can then never take their
// number (and receive the dialogue), and writes to them still fail as they should.
void keep_standard_descriptors_open();

}  // namespace gudgeon
