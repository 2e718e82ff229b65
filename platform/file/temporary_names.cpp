#include "platform/file/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace gudgeon {
namespace {

// A UTF-8 continuation byte: a cut before one would split a character.
bool continues_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool is_temporary_of(std::string_view name, const std::string& prefix) {
  if (name.size() != prefix.size() + temporary_suffix_length || !name.starts_with(prefix))
    return false;
  const std::string_view suffix = name.substr(prefix.size());
  return std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Whether no live run holds the file; it is then left locked by us until removed, so that
// no run can take it up in between.
bool abandoned(int folder_fd, const char* name, int& fd) {
  fd = openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string temporary_prefix(const std::string& base) {
  // '.', the name, '.', the suffix.
  const std::size_t room = NAME_MAX - 2 - temporary_suffix_length;
  std::size_t kept = std::min(base.size(), room);
  while (kept > 0 && kept < base.size() && continues_character(base[kept]))
    --kept;
  std::string prefix = ".";
  prefix.append(base, 0, kept).append(".");
  return prefix;
}

std::vector<std::string> remove_leftover_temporaries(int folder_fd, const std::string& prefix) {
  std::vector<std::string> removed;
  // Its own descriptor: a listing moves the offset of the one it reads.
  const int listing_fd = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0)
    return removed;
  DIR* const listing = fdopendir(listing_fd);
  if (listing == nullptr) {
    close(listing_fd);
    return removed;
  }
  while (const dirent* entry = readdir(listing)) {
    if (!is_temporary_of(entry->d_name, prefix))
      continue;
    int fd = -1;
    if (abandoned(folder_fd, entry->d_name, fd) && unlinkat(folder_fd, entry->d_name, 0) == 0)
      removed.emplace_back(entry->d_name);
    if (fd >= 0)
      close(fd);
  }
  closedir(listing);
  return removed;
}

}  // namespace gudgeon
