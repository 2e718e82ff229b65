// The files a run writes, as the driver sees them: a byte sink that writes into an atomic
// file, so the formatters of kinematics/ never see the file itself, and the one line that
// says what became of a file that could not be written.
#pragma once

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "kinematics/byte_sink.h"
#include "platform/file/atomic_file.h"

namespace gudgeon {

class AtomicFileSink final : public ByteSink {
 public:
  explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
  bool write(std::string_view bytes) override { return file_.write(bytes); }

 private:
  AtomicFile& file_;
};

// "gudgeon: NAME: WHAT: reason" on the error stream, without WHAT when it is empty and
// without the reason when `error_number` is 0: the user can act on "No space left on device".
inline void say_file_problem(std::ostream& err, const std::string& name, std::string_view what,
                             int error_number) {
  err << "gudgeon: " << name;
  if (!what.empty())
    err << ": " << what;
  if (error_number != 0)
    err << ": " << std::strerror(error_number);
  err << '\n' << std::flush;
}

}  // namespace gudgeon
