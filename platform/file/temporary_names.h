// The temporary files beside a target, ".NAME.XXXXXX": made ready (locked, given the owner
// and bits of the file they replace) before any other run can see them, and the clean-up of
// the ones that runs killed outright (SIGKILL, a power cut) left behind. A live run holds a
// lock on its temporary file, so one that can be locked belongs to no one and may go.
#pragma once

#include <limits.h>
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace gudgeon {

inline constexpr std::size_t temporary_suffix_length = 6;

// A temporary file's name in its folder, as a signal handler can read it.
using TemporaryName = std::array<char, NAME_MAX + 1>;

// ".NAME." for the target NAME; for a name too long to leave room for the suffix within the
// file system's limit of 255 bytes, cut (at a character boundary) so that it fits.
[[nodiscard]] std::string temporary_prefix(const std::string& base);

// Creates the temporary file for `prefix` in the folder, locked and with the owner, group and
// bits of `existing` (the file it will replace; null for a new one), its name in `name`: its
// descriptor, or -1 with errno set. Owners and modes that the file system does not support
// are left as it makes them.
[[nodiscard]] int create_temporary_file(int folder_fd, const std::string& prefix,
                                        const struct stat* existing, TemporaryName& name);

// Removes from the folder every regular file named `prefix` and six letters or digits that
// no process holds locked; returns their names.
[[nodiscard]] std::vector<std::string> remove_leftover_temporaries(int folder_fd,
                                                                   const std::string& prefix);

// The calls whose failure on odd file systems cannot be made on demand, for the tests to
// replace; the program never changes them.
struct FileSystemCalls {
  int (*fchmod)(int fd, unsigned mode);
  int (*fchown)(int fd, unsigned owner, unsigned group);
  int (*open_unnamed)(int folder_fd, unsigned mode);  // O_TMPFILE, which not every system has
};
FileSystemCalls& file_system_calls();

}  // namespace gudgeon
