// What an output name stands for once every symlink on its way has been followed: standard
// output, another open descriptor, a device or pipe to write through, or a regular file
// (there or not yet) in a folder, to be replaced. The links of the last component are
// followed here, one by one, so that the kernel's rule for links in shared sticky folders
// can be applied to each; resolving reads the file system and changes nothing.
#pragma once

#include <cstdint>
#include <string>

namespace gudgeon {

enum class NameKind {
  standard_output,  // "-", or a name for descriptor 1 (/dev/stdout, /dev/fd/1)
  descriptor,       // a name for another descriptor of this process (/dev/fd/N)
  stream,           // a character device or a FIFO: written through
  regular,          // an existing regular file: replaced
  missing,          // nothing there yet: created
  directory,
  socket,
  block_device,
};

struct ResolvedName {
  NameKind kind = NameKind::missing;
  std::string folder;   // the final folder as a path ending in '/', or empty for the current one
  std::string base;     // the final name in that folder
  int descriptor = -1;  // standard_output and descriptor
  // Which file it is: its device and inode, or for a missing file its folder's, with `base`.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Why a name could not be resolved or written: an errno value, and for the cases errno has
// no words for, a sentence of our own (null otherwise).
struct FileProblem {
  int error_number = 0;
  const char* reason = nullptr;
};

// The reason given for a symlink that the shared-folder rule does not let us follow.
extern const char* const protected_symlink_reason;

// Follows `name` to what it stands for. False with `problem` set when a folder on the way
// is missing or unreadable, a link loops, or a link may not be followed. With `folder_fd`,
// the final folder's descriptor (O_PATH) is left open there for the caller, who closes it;
// it is -1 for standard output and descriptors.
[[nodiscard]] bool resolve_output_name(const std::string& name, ResolvedName& resolved,
                                       FileProblem& problem, int* folder_fd = nullptr);

// Whether two resolved names are one file: the same device and inode, or the same folder
// and name for a file not yet there.
[[nodiscard]] bool same_file(const ResolvedName& a, const ResolvedName& b);

}  // namespace gudgeon
