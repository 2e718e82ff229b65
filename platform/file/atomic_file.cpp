#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gudgeon {
namespace {

// What a signal handler needs to undo an unfinished file, kept where it can read it
// without allocating: the temporary file's name, or the descriptor of a file written in
// place. A slot is filled before its state says so and freed by its state first.
enum SlotState : sig_atomic_t { slot_free = 0, slot_temporary = 1, slot_in_place = 2 };
struct Slot {
  volatile sig_atomic_t state = slot_free;
  int fd = -1;
  std::array<char, PATH_MAX> path{};
};
// A run writes one file at a time; a few more leave room for exports written together.
std::array<Slot, 8> slots;

int free_slot() {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].state == slot_free)
      return static_cast<int>(i);
  }
  return -1;
}

void publish(Slot& slot, SlotState state) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.state = state;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Keeps the exit signals away while a temporary file exists but is not yet in its slot,
// so that a signal can never leave one behind.
class ExitSignalsHeld {
 public:
  ExitSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      sigaddset(&held, signal_number);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~ExitSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  ExitSignalsHeld(const ExitSignalsHeld&) = delete;
  ExitSignalsHeld& operator=(const ExitSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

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

// Makes the rename itself durable; a folder that cannot be synced (some file systems
// refuse) costs nothing but that guarantee.
void sync_folder(const std::string& target) {
  const std::string folder = folder_of(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The temporary file in `slot`, or an errno value.
int create_temporary(Slot& slot, const std::string& target, const struct stat* existing) {
  const std::string pattern = folder_of(target) + "." + base_of(target) + ".XXXXXX";
  if (pattern.size() >= slot.path.size())
    return ENAMETOOLONG;
  std::memcpy(slot.path.data(), pattern.c_str(), pattern.size() + 1);
  const ExitSignalsHeld held;
  const int fd = mkostemp(slot.path.data(), O_CLOEXEC);
  if (fd < 0)
    return errno;
  // mkostemp creates 0600; a report replacing a regular file keeps that file's bits.
  const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : new_file_mode();
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(slot.path.data());
    return error;
  }
  slot.fd = fd;
  publish(slot, slot_temporary);
  return 0;
}

// The existing file itself, when it is a regular file with no other name: the one thing
// that may still be written when its folder is not. Opened without following a link and
// without blocking on a FIFO, then checked on the descriptor, so nothing can be swapped in
// between the check and the write.
bool open_in_place(Slot& slot, const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
      fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return false;
  }
  slot.fd = fd;
  slot.path[0] = '\0';
  publish(slot, slot_in_place);
  if (ftruncate(fd, 0) != 0) {
    publish(slot, slot_free);
    close(fd);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& target, int& error_number) {
  struct stat existing {};
  const bool exists = lstat(target.c_str(), &existing) == 0;
  const bool regular = exists && S_ISREG(existing.st_mode);
  if (exists && S_ISDIR(existing.st_mode)) {
    error_number = EISDIR;
    return nullptr;
  }
  // A read-only report is its owner's way of keeping it.
  if (regular && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    error_number = errno;
    return nullptr;
  }
  const int slot = free_slot();
  if (slot < 0) {
    error_number = EMFILE;
    return nullptr;
  }
  Slot& s = slots[static_cast<std::size_t>(slot)];
  error_number = create_temporary(s, target, regular ? &existing : nullptr);
  if (error_number == 0)
    return std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::replace));
  const bool folder_refused = error_number == EACCES || error_number == EPERM;
  if (folder_refused && regular && existing.st_nlink == 1 && open_in_place(s, target)) {
    error_number = 0;
    return std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::in_place));
  }
  return nullptr;
}

AtomicFile::AtomicFile(std::string target, int slot, WriteMode mode)
    : target_(std::move(target)), slot_(slot), mode_(mode) {}

AtomicFile::~AtomicFile() {
  if (!committed_)
    discard();
}

void AtomicFile::fail(int error_number) {
  if (error_number_ == 0)
    error_number_ = error_number;
}

bool AtomicFile::write(std::string_view bytes) {
  const int fd = slots[static_cast<std::size_t>(slot_)].fd;
  if (error_number_ != 0 || fd < 0)
    return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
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
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  if (slot.fd < 0 || committed_)
    return committed_;
  if (error_number_ == 0 && fsync(slot.fd) != 0)
    fail(errno);
  if (error_number_ != 0) {
    discard();
    return false;
  }
  if (mode_ == WriteMode::in_place) {
    publish(slot, slot_free);
    if (close(slot.fd) != 0)
      fail(errno);
    slot.fd = -1;
    committed_ = error_number_ == 0;
    return committed_;
  }
  if (close(slot.fd) != 0)
    fail(errno);
  slot.fd = -1;
  if (error_number_ == 0 && rename(slot.path.data(), target_.c_str()) != 0)
    fail(errno);
  if (error_number_ != 0) {
    discard();
    return false;
  }
  // Freed only after the rename: until then a signal must still find the name.
  publish(slot, slot_free);
  committed_ = true;
  sync_folder(target_);
  return true;
}

void AtomicFile::discard() {
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  if (committed_ || slot.state == slot_free)
    return;
  if (mode_ == WriteMode::in_place && slot.fd >= 0 && ftruncate(slot.fd, 0) == 0)
    fsync(slot.fd);
  if (mode_ == WriteMode::replace)
    unlink(slot.path.data());
  publish(slot, slot_free);
  if (slot.fd >= 0)
    close(slot.fd);
  slot.fd = -1;
}

void AtomicFile::remove_unfinished() noexcept {
  for (Slot& slot : slots) {
    if (slot.state == slot_temporary)
      unlink(slot.path.data());
    else if (slot.state == slot_in_place)
      ftruncate(slot.fd, 0);
  }
}

}  // namespace gudgeon
