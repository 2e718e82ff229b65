// Files that appear whole or not at all. The bytes go to a new temporary file created
// exclusively beside the target; commit() flushes it to disk and renames it over the
// target, so a reader sees the old file or the complete new one, never a part, and a
// link or FIFO of the target's name is replaced, never written through. Until commit
// the target is untouched; a file that is never committed is removed, by the destructor
// or, when a signal ends the process, by remove_unfinished().
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gudgeon {

// How the bytes reach the target.
enum class WriteMode {
  replace,   // a temporary file renamed over the target
  in_place,  // the folder is not writable: the existing file itself, emptied on failure
};

class AtomicFile {
 public:
  // Creates the temporary file beside `target`; null when that fails, with the reason
  // (an errno value) in `error_number`. A directory of that name is refused (EISDIR), and
  // so is an existing regular file this process may not write (its owner protected it).
  // When only the folder is not writable, an existing single-link regular file is written
  // in place instead: the only way left, and not atomic (see mode()).
  [[nodiscard]] static std::unique_ptr<AtomicFile> open(const std::string& target,
                                                        int& error_number);
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Writes every byte, unbuffered: callers hand over large blocks. False on the first
  // failure; later writes then do nothing.
  [[nodiscard]] bool write(std::string_view bytes);
  // Flushes to disk and renames over the target. False (and the target untouched) when
  // anything failed, now or in an earlier write.
  [[nodiscard]] bool commit();
  // Removes the temporary file; the target stays as it was. In place, the target is
  // emptied: a partial file must not pass for a whole one.
  void discard();

  const std::string& target() const { return target_; }
  WriteMode mode() const { return mode_; }
  // The errno value of the first failure, 0 while none.
  int error_number() const { return error_number_; }

  // Removes every temporary file not yet committed (and empties a file being written in
  // place). Async-signal-safe: for the handlers of signals that end the process.
  static void remove_unfinished() noexcept;

 private:
  AtomicFile(std::string target, int slot, WriteMode mode);
  void fail(int error_number);

  std::string target_;
  int slot_;  // where the signal handlers find the temporary file's name and descriptor
  WriteMode mode_;
  int error_number_ = 0;
  bool committed_ = false;
};

}  // namespace gudgeon
