#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

#include "platform/file/temporary_names.h"

namespace gudgeon {

const char* const sticky_folder_reason =
    "the folder's sticky bit lets only the file's owner replace it";

namespace {

// What a signal handler needs to undo an unfinished file, kept where it can read it
// without allocating: the temporary file's folder and name, or the descriptor of a file
// written in place. A slot is filled before its state says so and freed by its state
// first. A stream holds a slot too, for its descriptor, but leaves nothing to undo.
enum SlotState : sig_atomic_t {
  slot_free = 0,
  slot_temporary = 1,
  slot_in_place = 2,
  slot_stream = 3,
};
struct Slot {
  volatile sig_atomic_t state = slot_free;
  int fd = -1;
  int folder_fd = -1;
  bool owns_fd = true;  // false for standard output, which is not ours to close
  TemporaryName name{};
};
// A hint where the system has it: its failure is the flush's to report.
void start_writeback([[maybe_unused]] int fd, [[maybe_unused]] long long from,
                     [[maybe_unused]] long long length) {
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(__EMSCRIPTEN__)
  sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#endif
}

// A run writes one file at a time; a few more leave room for exports written together.
std::array<Slot, 8> slots;

int free_slot() {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].state == slot_free && slots[i].fd < 0 && slots[i].folder_fd < 0)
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

// The temporary file in `slot`, in the final folder, or an errno value.
int create_temporary(Slot& slot, int folder_fd, const std::string& prefix,
                     const struct stat* existing) {
  const ExitSignalsHeld held;
  const int fd = create_temporary_file(folder_fd, prefix, existing, slot.name);
  if (fd < 0)
    return errno;
  slot.fd = fd;
  slot.folder_fd = folder_fd;
  publish(slot, slot_temporary);
  return 0;
}

// The existing file itself, when it is a regular file with no other name: the one thing
// that may still be written when no new file can be made beside it. Opened without
// following a link and without blocking on a FIFO, then checked on the descriptor, so
// nothing can be swapped in between the check and the write.
bool open_in_place(Slot& slot, int folder_fd, const std::string& base) {
  const int fd = openat(folder_fd, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
      fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return false;
  }
  slot.fd = fd;
  slot.folder_fd = folder_fd;
  slot.name[0] = '\0';
  publish(slot, slot_in_place);
  if (ftruncate(fd, 0) != 0) {
    publish(slot, slot_free);
    close(fd);
    slot.fd = -1;
    slot.folder_fd = -1;
    return false;
  }
  return true;
}

// A device or FIFO, opened for writing as any tool would: a FIFO waits for its reader.
int open_stream(Slot& slot, int folder_fd, const std::string& base) {
  int fd = -1;
  do {
    fd = openat(folder_fd, base.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
    // Swapped for something else since it was looked at: not ours to write in place.
    close(fd);
    return EAGAIN;
  }
  slot.fd = fd;
  slot.folder_fd = folder_fd;
  publish(slot, slot_stream);
  return 0;
}

void close_folder(int& folder_fd) {
  if (folder_fd >= 0)
    close(folder_fd);
  folder_fd = -1;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& target, int& error_number) {
  FileProblem problem;
  std::unique_ptr<AtomicFile> file = open(target, problem);
  error_number = problem.error_number;
  return file;
}

std::unique_ptr<AtomicFile> AtomicFile::open(const std::string& target, FileProblem& problem,
                                             std::vector<std::string>* removed_leftovers) {
  const int slot = free_slot();
  if (slot < 0) {
    problem = {EMFILE, nullptr};
    return nullptr;
  }
  Slot& s = slots[static_cast<std::size_t>(slot)];
  ResolvedName resolved;
  int folder_fd = -1;
  if (!resolve_output_name(target, resolved, problem, &folder_fd))
    return nullptr;
  const auto refuse = [&](int error_number, const char* reason = nullptr) {
    close_folder(folder_fd);
    problem = {error_number, reason};
    return nullptr;
  };
  switch (resolved.kind) {
    case NameKind::standard_output:
      s.fd = resolved.descriptor;
      s.owns_fd = false;
      publish(s, slot_stream);
      return std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::through));
    case NameKind::descriptor:
      s.fd = fcntl(resolved.descriptor, F_DUPFD_CLOEXEC, 3);
      if (s.fd < 0)
        return refuse(errno);
      publish(s, slot_stream);
      return std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::through));
    case NameKind::stream:
      if (const int error_number = open_stream(s, folder_fd, resolved.base); error_number != 0)
        return refuse(error_number);
      return std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::through));
    case NameKind::directory:
      return refuse(EISDIR);
    case NameKind::socket:
      return refuse(ENXIO, "is a socket; only files, devices and FIFOs are written");
    case NameKind::block_device:
      return refuse(ENXIO, "is a block device; it is not written over");
    case NameKind::regular:
    case NameKind::missing:
      break;
  }
  struct stat existing {};
  const bool regular =
      resolved.kind == NameKind::regular &&
      fstatat(folder_fd, resolved.base.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(existing.st_mode);
  struct stat folder {};
  if (fstat(folder_fd, &folder) != 0)
    return refuse(errno);
  // A read-only report is its owner's way of keeping it.
  if (regular && faccessat(folder_fd, resolved.base.c_str(), W_OK, AT_EACCESS) != 0)
    return refuse(errno);
  const uid_t user = geteuid();
  if (regular && (folder.st_mode & S_ISVTX) != 0 && user != 0 && existing.st_uid != user &&
      folder.st_uid != user)
    return refuse(EPERM, sticky_folder_reason);
  // Listing, syncing and fsync need the folder open for reading; without that it can still
  // hold the new file.
  if (const int readable = openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      readable >= 0) {
    close(folder_fd);
    folder_fd = readable;
  }
  auto file = std::unique_ptr<AtomicFile>(new AtomicFile(target, slot, WriteMode::replace));
  file->final_base_ = resolved.base;
  const std::string prefix = temporary_prefix(resolved.base);
  for (const std::string& name : remove_leftover_temporaries(folder_fd, prefix)) {
    if (removed_leftovers != nullptr)
      removed_leftovers->push_back(resolved.folder + name);
  }
  const int error_number = create_temporary(s, folder_fd, prefix, regular ? &existing : nullptr);
  if (error_number == 0)
    return file;
  const bool no_new_file = error_number == EACCES || error_number == EPERM ||
                           error_number == ENOSPC || error_number == EDQUOT;
  if (no_new_file && regular && existing.st_nlink == 1 &&
      open_in_place(s, folder_fd, resolved.base)) {
    file->mode_ = WriteMode::in_place;
    file->in_place_cause_ = error_number;
    return file;
  }
  file.reset();
  return refuse(error_number);
}

AtomicFile::AtomicFile(std::string target, int slot, WriteMode mode)
    : target_(std::move(target)), slot_(slot), mode_(mode) {}

AtomicFile::~AtomicFile() {
  if (!committed_)
    discard();
  release_slot();
}

void AtomicFile::release_slot() {
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  publish(slot, slot_free);
  if (slot.fd >= 0 && slot.owns_fd)
    close(slot.fd);
  slot.fd = -1;
  slot.owns_fd = true;
  close_folder(slot.folder_fd);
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
    written_ += written;
  }
  // A large file's writeback starts while it is still being made, so that the flush in
  // commit() waits for its last blocks only instead of all of it.
  constexpr long long flush_block = 8 << 20;
  if (mode_ != WriteMode::through && written_ - flushing_from_ >= flush_block) {
    start_writeback(fd, flushing_from_, written_ - flushing_from_);
    flushing_from_ = written_;
  }
  return true;
}

bool AtomicFile::commit() {
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  if (slot.fd < 0 || committed_)
    return committed_;
  // A pipe or a terminal has no disk to reach; a file behind a descriptor has.
  if (error_number_ == 0 && fsync(slot.fd) != 0 &&
      !(mode_ == WriteMode::through && (errno == EINVAL || errno == EROFS)))
    fail(errno);
  if (error_number_ != 0) {
    discard();
    return false;
  }
  if (mode_ != WriteMode::replace) {
    publish(slot, slot_free);
    if (slot.owns_fd && close(slot.fd) != 0)
      fail(errno);
    slot.fd = -1;
    committed_ = error_number_ == 0;
    return committed_;
  }
  // The lock is held until the rename, so no other run takes this file for a leftover.
  if (renameat(slot.folder_fd, slot.name.data(), slot.folder_fd, final_base_.c_str()) != 0)
    fail(errno);
  if (error_number_ != 0) {
    discard();
    return false;
  }
  // Freed only after the rename: until then a signal must still find the name.
  publish(slot, slot_free);
  close(slot.fd);
  slot.fd = -1;
  committed_ = true;
  // Makes the rename itself durable; a folder that cannot be synced (some file systems
  // refuse) costs nothing but that guarantee.
  fsync(slot.folder_fd);
  return true;
}

void AtomicFile::discard() {
  Slot& slot = slots[static_cast<std::size_t>(slot_)];
  if (committed_ || slot.state == slot_free)
    return;
  if (mode_ == WriteMode::in_place && slot.fd >= 0 && ftruncate(slot.fd, 0) == 0)
    fsync(slot.fd);
  if (mode_ == WriteMode::replace)
    unlinkat(slot.folder_fd, slot.name.data(), 0);
  publish(slot, slot_free);
  if (slot.fd >= 0 && slot.owns_fd)
    close(slot.fd);
  slot.fd = -1;
}

void AtomicFile::remove_unfinished() noexcept {
  for (Slot& slot : slots) {
    if (slot.state == slot_temporary)
      unlinkat(slot.folder_fd, slot.name.data(), 0);
    else if (slot.state == slot_in_place)
      ftruncate(slot.fd, 0);
  }
}

}  // namespace gudgeon
