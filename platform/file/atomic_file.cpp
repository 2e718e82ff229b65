#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace gudgeon {
namespace {

// The folder part of `target`, with its slash, so that the temporary file lands on the
// same file system and the rename cannot cross devices.
std::string folder_of(const std::string& target) {
  const std::string::size_type slash = target.rfind('/');
  return slash == std::string::npos ? std::string{} : target.substr(0, slash + 1);
}

std::string base_of(const std::string& target) {
  const std::string::size_type slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

// The permission bits a new file gets: 0666 less the umask. umask can only be read by
// setting it, so it is put straight back.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& target, int& error_number) {
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    error_number = EISDIR;
    return nullptr;
  }
  std::string pattern = folder_of(target) + "." + base_of(target) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error_number = errno;
    return nullptr;
  }
  // mkostemp creates 0600; a report replacing a regular file keeps that file's bits.
  struct stat current {};
  const bool replaces_regular = lstat(target.c_str(), &current) == 0 && S_ISREG(current.st_mode);
  const mode_t mode = replaces_regular ? (current.st_mode & 07777) : new_file_mode();
  if (fchmod(fd, mode) != 0) {
    error_number = errno;
    close(fd);
    unlink(name.data());
    return nullptr;
  }
  error_number = 0;
  return std::unique_ptr<AtomicFile>(new AtomicFile(target, std::string(name.data()), fd));
}

AtomicFile::AtomicFile(std::string target, std::string temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

AtomicFile::~AtomicFile() {
  if (!committed_)
    discard();
}

void AtomicFile::fail(int error_number) {
  if (error_number_ == 0)
    error_number_ = error_number;
}

bool AtomicFile::write(std::string_view bytes) {
  if (error_number_ != 0 || fd_ < 0)
    return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      fail(written < 0 ? errno : ENOSPC);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0 || committed_)
    return committed_;
  if (error_number_ == 0 && fsync(fd_) != 0)
    fail(errno);
  if (close(fd_) != 0)
    fail(errno);
  fd_ = -1;
  if (error_number_ == 0 && rename(temporary_.c_str(), target_.c_str()) != 0)
    fail(errno);
  if (error_number_ != 0) {
    unlink(temporary_.c_str());
    return false;
  }
  committed_ = true;
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!committed_ && !temporary_.empty()) {
    unlink(temporary_.c_str());
    temporary_.clear();
  }
}

}  // namespace gudgeon
