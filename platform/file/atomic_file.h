// Files that appear whole or not at all. The bytes go to a new temporary file created
// exclusively beside the target; commit() flushes it to disk and renames it over the
// target, so a reader sees the old file or the complete new one, never a part, and a
// link or FIFO of the target's name is replaced, never written through. Until commit
// the target is untouched; a file that is never committed is removed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gudgeon {

class AtomicFile {
 public:
  // Creates the temporary file beside `target`; null when that fails, with the reason
  // (an errno value) in `error_number`.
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
  // Removes the temporary file; the target stays as it was.
  void discard();

  const std::string& target() const { return target_; }
  // The errno value of the first failure, 0 while none.
  int error_number() const { return error_number_; }

 private:
  AtomicFile(std::string target, std::string temporary, int fd);
  void fail(int error_number);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int error_number_ = 0;
  bool committed_ = false;
};

}  // namespace gudgeon
