// The files a run writes, as the driver sees them: a byte sink that writes into an atomic
// file, so the formatters of kinematics/ never see the file itself, and the one line that
// says what became of a file that could not be written.
#pragma once

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// The same for a file that could not be opened, in the file layer's words where errno has
// none ("... is a socket ...").
inline void say_file_problem(std::ostream& err, const std::string& name, std::string_view what,
                             const FileProblem& problem) {
  if (problem.reason == nullptr) {
    say_file_problem(err, name, what, problem.error_number);
    return;
  }
  err << "gudgeon: " << name;
  if (!what.empty())
    err << ": " << what;
  err << ": " << problem.reason << '\n' << std::flush;
}

// The leftovers of killed runs that opening a file removed, one line each.
inline void say_removed(std::ostream& err, const std::vector<std::string>& removed_leftovers) {
  for (const std::string& leftover : removed_leftovers)
    err << "gudgeon: removed an unfinished temporary file left by an interrupted run: " << leftover
        << '\n';
  err << std::flush;
}

// A file written in place, which is not atomic, is said.
inline void say_how_opened(std::ostream& err, const AtomicFile& file) {
  if (file.mode() == WriteMode::in_place) {
    const int cause = file.in_place_cause();
    if (cause == EACCES || cause == EPERM) {
      say_file_problem(
          err, file.target(),
          "the folder is not writable, so the file is written in place (not atomically)", 0);
    } else {
      err << "gudgeon: " << file.target() << ": no new file can be made in the folder ("
          << std::strerror(cause) << "), so the file is written in place (not atomically)\n";
    }
  }
  err << std::flush;
}

}  // namespace gudgeon
