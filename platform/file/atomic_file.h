// Files that appear whole or not at all. The name is first followed to what it stands for
// (output_name.h). A regular file, there or not yet, gets its bytes in a new temporary file
// created exclusively beside the final target and locked while it is written; commit()
// flushes it to disk and renames it over the target, so a reader sees the old file or the
// complete new one, and a link stays a link. A device, a FIFO or standard output is written
// through as a stream: there is nothing to replace. Until commit the target is untouched; a
// temporary file never committed is removed by the destructor or, when a signal ends the
// process, by remove_unfinished(), and one a killed run left is removed by the next run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/output_name.h"

namespace gudgeon {

// How the bytes reach the target.
enum class WriteMode {
  replace,   // a temporary file renamed over the target
  in_place,  // no new file can be made in the folder: the existing file itself, emptied on failure
  through,   // a device, a FIFO or a descriptor: written as a stream
};

// The reason given when a sticky folder would refuse the rename over another's file.
extern const char* const sticky_folder_reason;

class AtomicFile {
 public:
  // Opens `target` for writing; null when that fails, with the reason in `problem`. A
  // directory is refused (EISDIR), so are a socket, a block device and an existing regular
  // file this process may not write (its owner protected it). When no new file can be made
  // in the folder (not writable, or out of inodes), an existing single-link regular file is
  // written in place instead: the only way left, and not atomic (see mode()). Opening a FIFO
  // waits for its reader. Temporary files of this target that killed runs had left are
  // removed first; with `removed_leftovers`, their paths as the user would spell them are
  // added there, whether the open then succeeds or not.
  [[nodiscard]] static std::unique_ptr<AtomicFile> open(
      const std::string& target, FileProblem& problem,
      std::vector<std::string>* removed_leftovers = nullptr);
  [[nodiscard]] static std::unique_ptr<AtomicFile> open(const std::string& target,
                                                        int& error_number);
  ~AtomicFile();  // discards the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Writes every byte, unbuffered: callers hand over large blocks. False on the first
  // failure; later writes then do nothing.
  [[nodiscard]] bool write(std::string_view bytes);
  // Flushes to disk and renames over the target. False (and the target untouched) when
  // anything failed, now or in an earlier write. Through a stream, what was written stays
  // written either way.
  [[nodiscard]] bool commit();
  // Removes the temporary file; the target stays as it was. In place, the target is
  // emptied: a partial file must not pass for a whole one.
  void discard();

  const std::string& target() const { return target_; }
  WriteMode mode() const { return mode_; }
  // Why the file is written in place (an errno value of the refused temporary file), else 0.
  int in_place_cause() const { return in_place_cause_; }
  // The errno value of the first failure, 0 while none.
  int error_number() const { return error_number_; }

  // Removes every temporary file not yet committed (and empties a file being written in
  // place). Async-signal-safe: for the handlers of signals that end the process.
  static void remove_unfinished() noexcept;

 private:
  AtomicFile(std::string target, int slot, WriteMode mode);
  void fail(int error_number);
  void release_slot();

  std::string target_;
  std::string final_base_;  // the name the temporary file is renamed to, in its folder
  int slot_;  // where the signal handlers find the temporary file's name and descriptor
  WriteMode mode_;
  int in_place_cause_ = 0;
  int error_number_ = 0;
  bool committed_ = false;
  // Bytes written, and how far the disk has been asked to catch up (regular files only).
  long long written_ = 0;
  long long flushing_from_ = 0;
};

}  // namespace gudgeon
