#include "platform/file/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace gudgeon {

FileSystemCalls& file_system_calls() {
  static FileSystemCalls calls{::fchmod, ::fchown, [](int folder_fd, unsigned mode) {
                                 return openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                                               mode);
                               }};
  return calls;
}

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

// The permission bits a new file gets: 0666 less the umask. umask can only be read by
// setting it, so it is put straight back.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// File systems without owners or modes (FAT through FUSE) refuse these; the file then has
// what it was given, as any program's new file there would.
bool unsupported_here(int error_number) {
  return error_number == ENOSYS || error_number == EPERM || error_number == EOPNOTSUPP ||
         error_number == EINVAL;
}

void random_suffix(char* into) {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, temporary_suffix_length> noise{};
  // getentropy rather than getrandom: the web edition's C library has only the former.
  if (getentropy(noise.data(), noise.size()) != 0) {
    // Without the kernel's randomness the names need only differ; O_EXCL keeps them apart.
    static unsigned counter = 0;
    const auto seed = static_cast<unsigned long>(getpid()) * 2654435761u +
                      static_cast<unsigned long>(time(nullptr)) + ++counter * 40503u;
    for (std::size_t i = 0; i < noise.size(); ++i)
      noise[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  for (std::size_t i = 0; i < noise.size(); ++i)
    into[i] = letters[noise[i] % (sizeof letters - 1)];
}

// Locks a new temporary file and gives it the replaced file's owner, group and bits: 0, or
// an errno value.
int prepare(int fd, const struct stat* existing) {
  // The lock tells the next run's clean-up that this file is alive. A file system without
  // locks only loses that protection.
  flock(fd, LOCK_EX);
  if (existing != nullptr && (existing->st_uid != geteuid() || existing->st_gid != getegid())) {
    // Only root may give a file away; anyone may keep a group they belong to.
    const uid_t owner = geteuid() == 0 ? existing->st_uid : static_cast<uid_t>(-1);
    if (file_system_calls().fchown(fd, owner, existing->st_gid) != 0 && !unsupported_here(errno))
      return errno;
  }
  // Created 0600; a file replacing a regular file keeps that file's bits.
  const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : new_file_mode();
  if (file_system_calls().fchmod(fd, mode) != 0 && !unsupported_here(errno))
    return errno;
  return 0;
}

void next_name(TemporaryName& name, const std::string& prefix) {
  std::memcpy(name.data(), prefix.data(), prefix.size());
  random_suffix(name.data() + prefix.size());
  name[prefix.size() + temporary_suffix_length] = '\0';
}

constexpr int no_unnamed_files = -2;

// A file made ready without a name and given one only then, so that no other run can ever
// find it unlocked: its descriptor, -1 with errno set, or no_unnamed_files where the file
// system (or a missing /proc) does not offer that.
int create_unnamed(TemporaryName& name, int folder_fd, const std::string& prefix,
                   const struct stat* existing) {
  const int fd = file_system_calls().open_unnamed(folder_fd, 0600);
  if (fd < 0)
    return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? no_unnamed_files : -1;
  if (const int error_number = prepare(fd, existing); error_number != 0) {
    close(fd);
    errno = error_number;
    return -1;
  }
  std::array<char, 32> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    next_name(name, prefix);
    if (linkat(AT_FDCWD, self.data(), folder_fd, name.data(), AT_SYMLINK_FOLLOW) == 0)
      return fd;
    if (errno != EEXIST)
      break;
  }
  close(fd);
  return no_unnamed_files;
}

// The same where files cannot be made without a name: created under it, then made ready.
int create_named(TemporaryName& name, int folder_fd, const std::string& prefix,
                 const struct stat* existing) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    next_name(name, prefix);
    fd = openat(folder_fd, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
      return -1;
  }
  if (fd < 0) {
    errno = EEXIST;
    return -1;
  }
  if (const int error_number = prepare(fd, existing); error_number != 0) {
    close(fd);
    unlinkat(folder_fd, name.data(), 0);
    errno = error_number;
    return -1;
  }
  return fd;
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

int create_temporary_file(int folder_fd, const std::string& prefix, const struct stat* existing,
                          TemporaryName& name) {
  if (prefix.size() + temporary_suffix_length >= name.size()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = create_unnamed(name, folder_fd, prefix, existing);
  return fd == no_unnamed_files ? create_named(name, folder_fd, prefix, existing) : fd;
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
