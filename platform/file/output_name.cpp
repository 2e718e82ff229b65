/*
 * Turns an output name into the kind and identity of what it finally refers to. Each round splits
 * the path into folder and last component, opens the folder and examines the component relative to
 * that descriptor; a symlink replaces the path and starts another round, anything else ends the
 * loop. Names inside the process's own descriptor table leave the loop early and are described by
 * fstat instead. Failures pass through one helper that fills the problem and returns false.
 */
#include "platform/file/output_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

namespace gudgeon {

const char* const protected_symlink_reason =
    "not following a symlink in a shared sticky folder: the link belongs neither to you nor "
    "to the folder's owner";

namespace {

// The kernel gives up after 40 links on one path; so do we.
constexpr int max_links_followed = 40;

// Owns one descriptor and closes it on scope exit, so each early return and each followed link in
// the resolving loop gives up its folder. release() hands the descriptor over and leaves -1
// behind, which the destructor skips.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Callers pass errno as an argument, so it is read before a Descriptor's destructor calls close(),
// which could change it.
bool fail(FileProblem& problem, int error_number, const char* reason = nullptr) {
  problem.error_number = error_number;
  problem.reason = reason;
  return false;
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `folder` is this process's (or this thread's) table of open descriptors, where
// each name is a descriptor and its "link" is not a path to follow.
bool is_own_descriptor_folder(const struct stat& folder) {
  for (const char* table : {"/proc/self/fd", "/proc/thread-self/fd"}) {
    struct stat own {};
    if (stat(table, &own) == 0 && same_inode(own, folder))
      return true;
  }
  return false;
}

bool resolve_descriptor(int descriptor, ResolvedName& resolved, FileProblem& problem) {
  struct stat st {};
  // Also the check that the descriptor is open: a number naming none, such as 99 when unused,
  // fails here with EBADF.
  if (fstat(descriptor, &st) != 0)
    return fail(problem, errno);
  resolved.kind = descriptor == 1 ? NameKind::standard_output : NameKind::descriptor;
  resolved.descriptor = descriptor;
  resolved.device = st.st_dev;
  resolved.inode = st.st_ino;
  return true;
}

NameKind kind_of(mode_t mode) {
  if (S_ISREG(mode))
    return NameKind::regular;
  if (S_ISDIR(mode))
    return NameKind::directory;
  if (S_ISSOCK(mode))
    return NameKind::socket;
  if (S_ISBLK(mode))
    return NameKind::block_device;
  return NameKind::stream;  // character devices and FIFOs
}

// The rule of fs.protected_symlinks: in a sticky folder that everyone may write, a link
// is followed only by its owner or when the folder's owner made it.
bool may_follow(const struct stat& link, const struct stat& folder) {
  // Both bits are needed: a folder of mode 1777 is shared, one of mode 0755 or 1755 is not, and
  // its links are followed whoever owns them.
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

bool read_link(int folder_fd, const std::string& base, std::string& target) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlinkat(folder_fd, base.c_str(), buffer.data(), buffer.size());
    if (length < 0)
      return false;
    // readlinkat cuts a long target short without an error and adds no terminator. A completely
    // filled buffer may therefore be a truncated target: 256 bytes in the first buffer cause a
    // retry with 512, while 255 are accepted.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      target.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

bool resolve_output_name(const std::string& name, ResolvedName& resolved, FileProblem& problem,
                         int* folder_fd) {
  resolved = ResolvedName{};
  problem = FileProblem{};
  if (folder_fd != nullptr)
    *folder_fd = -1;
  if (name == "-")
    return resolve_descriptor(1, resolved, problem);
  std::string path = name;
  for (int links = 0;; ++links) {
    // The count is of links already followed, so the fortieth is still resolved and a forty-first
    // gives ELOOP; this is also what ends a cycle of links.
    if (links > max_links_followed)
      return fail(problem, ELOOP);
    const std::string::size_type slash = path.rfind('/');
    // The trailing slash is kept so that a relative link target can be appended directly.
    std::string folder = slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // "dir/", "." and ".." name folders: the folder is then the whole path.
    if (base.empty() || base == "." || base == "..") {
      folder = path + "/";
      base = ".";
    }
    // The folders on the way are the kernel's to follow, with its own rules for their links.
    Descriptor folder_handle(
        ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_handle.get() < 0)
      return fail(problem, errno);
    struct stat folder_st {};
    if (fstat(folder_handle.get(), &folder_st) != 0)
      return fail(problem, errno);
    // Tested before the component is examined, since these entries would otherwise look like
    // ordinary symlinks. /dev/stdout commonly arrives here after its own link has led to
    // /proc/self/fd/1.
    if (is_own_descriptor_folder(folder_st)) {
      int descriptor = -1;
      // The whole component must be a number in int's range; "1x" is reported as not existing.
      const auto [end, error] = std::from_chars(base.data(), base.data() + base.size(), descriptor);
      if (error != std::errc{} || end != base.data() + base.size())
        return fail(problem, ENOENT);
      return resolve_descriptor(descriptor, resolved, problem);
    }
    struct stat st {};
    if (fstatat(folder_handle.get(), base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT)
        return fail(problem, errno);
      // A dangling link ends here too, after its target became the path, so the missing file is
      // the one the link points to. Having no inode of its own, it borrows the folder's.
      resolved.kind = NameKind::missing;
      resolved.device = folder_st.st_dev;
      resolved.inode = folder_st.st_ino;
    } else if (S_ISLNK(st.st_mode)) {
      if (!may_follow(st, folder_st))
        return fail(problem, EACCES, protected_symlink_reason);
      std::string target;
      if (!read_link(folder_handle.get(), base, target))
        return fail(problem, errno);
      if (target.empty())
        return fail(problem, ENOENT);
      // A relative target counts from the link's folder, not the current one: "out/link" pointing
      // to "../a" becomes "out/../a".
      path = target.front() == '/' ? target : folder + target;
      continue;
    } else {
      resolved.kind = kind_of(st.st_mode);
      resolved.device = st.st_dev;
      resolved.inode = st.st_ino;
    }
    resolved.folder = std::move(folder);
    resolved.base = std::move(base);
    // Without release() the caller would receive a descriptor that is closed on return.
    if (folder_fd != nullptr)
      *folder_fd = folder_handle.release();
    return true;
  }
}

bool same_file(const ResolvedName& a, const ResolvedName& b) {
  // A missing file carries its folder's inode, so without comparing this flag it would equal the
  // folder itself. Base names matter only for missing files; two hard links to one existing file
  // count as the same.
  const bool a_missing = a.kind == NameKind::missing;
  const bool b_missing = b.kind == NameKind::missing;
  return a_missing == b_missing && a.device == b.device && a.inode == b.inode &&
         (!a_missing || a.base == b.base);
}

}  // namespace gudgeon
