// The names of the temporary files beside a target, ".NAME.XXXXXX", and the clean-up of the
// ones that runs killed outright (SIGKILL, a power cut) left behind. A live run holds a lock
// on its temporary file, so one that can be locked belongs to no one and may go.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gudgeon {

inline constexpr std::size_t temporary_suffix_length = 6;

// ".NAME." for the target NAME; for a name too long to leave room for the suffix within the
// file system's limit of 255 bytes, cut (at a character boundary) so that it fits.
[[nodiscard]] std::string temporary_prefix(const std::string& base);

// Removes from the folder every regular file named `prefix` and six letters or digits that
// no process holds locked; returns their names.
[[nodiscard]] std::vector<std::string> remove_leftover_temporaries(int folder_fd,
                                                                   const std::string& prefix);

}  // namespace gudgeon
