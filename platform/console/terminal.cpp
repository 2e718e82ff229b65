#include "platform/console/terminal.h"

#include <curses.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/file/atomic_file.h"

namespace gudgeon {
namespace {

// What a signal handler needs to give the terminal back, prepared in advance because a
// handler may only call async-signal-safe functions (write, tcsetattr, _exit).
struct Restore {
  volatile sig_atomic_t in_alternate_screen = 0;
  int screen_fd = -1;
  std::array<char, 128> leave_sequence{};
  std::size_t leave_length = 0;
  std::array<char, 128> enter_sequence{};
  std::size_t enter_length = 0;

  volatile sig_atomic_t keys_raw = 0;
  int keys_fd = -1;
  termios saved_modes{};
  termios key_modes{};
};
Restore restore_state;

// What the alternate screen shows, as the bytes that drew it (the program's output and
// the answers the terminal echoed), so that after Ctrl-Z and fg the dialogue comes back
// where it was: played again onto the cleared screen, it scrolls and wraps as before.
// A fixed buffer, because the stop handler replays it; when full, the older half goes
// (whole lines), far more than any screen holds. `busy` marks the moments when a replay
// would find it half-changed.
struct Transcript {
  std::array<char, 32768> bytes{};
  volatile sig_atomic_t length = 0;
  volatile sig_atomic_t busy = 0;
};
Transcript transcript;

void record(const char* bytes, std::size_t count) {
  if (!restore_state.in_alternate_screen || count == 0)
    return;
  Transcript& t = transcript;
  const std::size_t capacity = t.bytes.size();
  if (count >= capacity / 2) {
    bytes += count - capacity / 2;
    count = capacity / 2;
  }
  t.busy = 1;
  auto length = static_cast<std::size_t>(t.length);
  if (length + count > capacity) {
    const char* begin = t.bytes.data();
    const char* cut =
        static_cast<const char*>(std::memchr(begin + capacity / 2, '\n', length - capacity / 2));
    const std::size_t drop = cut != nullptr ? static_cast<std::size_t>(cut - begin) + 1 : length;
    std::memmove(t.bytes.data(), begin + drop, length - drop);
    length -= drop;
  }
  std::memcpy(t.bytes.data() + length, bytes, count);
  t.length = static_cast<sig_atomic_t>(length + count);
  t.busy = 0;
}

// Passes everything through to the stream's own buffer, unbuffered, noting what it takes.
class RecordingBuffer final : public std::streambuf {
 public:
  explicit RecordingBuffer(std::streambuf* inner) : inner_(inner) {}
  std::streambuf* inner() const { return inner_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return inner_->pubsync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    const int_type written = inner_->sputc(traits_type::to_char_type(c));
    if (!traits_type::eq_int_type(written, traits_type::eof())) {
      const char byte = traits_type::to_char_type(c);
      record(&byte, 1);
    }
    return written;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::streamsize written = inner_->sputn(s, n);
    if (written > 0)
      record(s, static_cast<std::size_t>(written));
    return written;
  }
  int sync() override { return inner_->pubsync(); }

 private:
  std::streambuf* inner_;
};

void write_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void leave_alternate_screen() {
  if (restore_state.in_alternate_screen) {
    write_all(restore_state.screen_fd, restore_state.leave_sequence.data(),
              restore_state.leave_length);
    restore_state.in_alternate_screen = 0;
  }
}

void restore_key_modes() {
  if (restore_state.keys_raw) {
    tcsetattr(restore_state.keys_fd, TCSANOW, &restore_state.saved_modes);
    restore_state.keys_raw = 0;
  }
}

void enter_alternate_screen() {
  write_all(restore_state.screen_fd, restore_state.enter_sequence.data(),
            restore_state.enter_length);
  restore_state.in_alternate_screen = 1;
}

// Only from the stop handler, on a screen entered again.
void replay_transcript() {
  if (!transcript.busy)
    write_all(restore_state.screen_fd, transcript.bytes.data(),
              static_cast<std::size_t>(transcript.length));
}

// tputs expands padding and delays into plain bytes; it reports them one at a time.
std::string* tputs_target = nullptr;
int append_to_target(int c) {
  tputs_target->push_back(static_cast<char>(c));
  return c;
}

// The capability's bytes, or empty when the terminal has none.
std::string expand_capability(const char* name) {
  char* capability = tigetstr(const_cast<char*>(name));
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1))
    return {};
  std::string expanded;
  tputs_target = &expanded;
  tputs(capability, 1, append_to_target);
  tputs_target = nullptr;
  return expanded;
}

std::size_t store(const std::string& bytes, std::array<char, 128>& into) {
  if (bytes.size() > into.size())
    return 0;
  std::memcpy(into.data(), bytes.data(), bytes.size());
  return bytes.size();
}

constexpr int exit_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

extern "C" void on_exit_signal(int signal_number) {
  AtomicFile::remove_unfinished();
  restore_key_modes();
  leave_alternate_screen();
  _exit(128 + signal_number);
}

// What each crash signal did before ours: the default, or a sanitizer's report.
struct sigaction crash_previous[std::size(crash_signals)];

// A crash gives the terminal back and leaves no temporary file, then ends as the signal
// would have ended it, so the exit status and any core dump stay the signal's.
extern "C" void on_crash_signal(int signal_number) {
  AtomicFile::remove_unfinished();
  restore_key_modes();
  leave_alternate_screen();
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
    if (crash_signals[i] != signal_number)
      continue;
    const bool handled =
        (crash_previous[i].sa_flags & SA_SIGINFO) != 0 ||
        (crash_previous[i].sa_handler != SIG_DFL && crash_previous[i].sa_handler != SIG_IGN);
    if (handled) {
      sigaction(signal_number, &crash_previous[i], nullptr);
    } else {
      signal(signal_number, SIG_DFL);
    }
  }
  // Blocked while this handler runs: delivered as it returns, or at once by a fault that
  // repeats.
  raise(signal_number);
}

// A crash from a stack overflow still needs a stack to run its handler on.
alignas(16) char crash_stack[64 * 1024];

void install_crash_handlers() {
  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = on_crash_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : exit_signals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  action.sa_flags = SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
    sigaction(crash_signals[i], &action, &crash_previous[i]);
  }
}

// From inside the allocation that failed: only what needs no memory.
[[noreturn]] void on_out_of_memory() {
  AtomicFile::remove_unfinished();
  restore_key_modes();
  leave_alternate_screen();
  static constexpr char message[] = "gudgeon: out of memory\n";
  write_all(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

void install_stop_handler();

// Ctrl-Z: the shell gets the terminal as it was, and the run gets its own back on fg.
extern "C" void on_stop_signal(int) {
  const int saved_errno = errno;
  const bool was_raw = restore_state.keys_raw != 0;
  const bool was_alternate = restore_state.in_alternate_screen != 0;
  restore_key_modes();
  leave_alternate_screen();

  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued.
  install_stop_handler();
  if (was_alternate) {
    enter_alternate_screen();
    replay_transcript();
  }
  if (was_raw && tcsetattr(restore_state.keys_fd, TCSANOW, &restore_state.key_modes) == 0)
    restore_state.keys_raw = 1;
  errno = saved_errno;
}

void install_stop_handler() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

bool is_terminal(int fd) {
  return isatty(fd) == 1;
}

std::unique_ptr<TerminalScreen> TerminalScreen::open(int output_fd, std::ostream& out) {
  if (!isatty(output_fd))
    return nullptr;
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen(out));
  int error = 0;
  // An unknown or missing TERM leaves the sequences empty: the screen simply stays.
  if (setupterm(nullptr, output_fd, &error) == OK) {
    const std::string enter = expand_capability("smcup");
    const std::string leave = expand_capability("rmcup");
    if (!enter.empty() && !leave.empty()) {
      // The dialogue starts at the top of a clear alternate screen.
      restore_state.enter_length =
          store(enter + expand_capability("clear"), restore_state.enter_sequence);
      restore_state.leave_length = store(leave, restore_state.leave_sequence);
    }
    if (restore_state.enter_length == 0 || restore_state.leave_length == 0) {
      restore_state.enter_length = restore_state.leave_length = 0;
    }
  }
  restore_state.screen_fd = output_fd;
  return screen;
}

TerminalScreen::~TerminalScreen() {
  restore();
}

void TerminalScreen::save() {
  if (restore_state.in_alternate_screen || restore_state.enter_length == 0)
    return;
  out_.flush();
  std::fflush(stdout);
  transcript.length = 0;
  enter_alternate_screen();
  // Standard error shows on this screen too when it is the same terminal.
  if (!output_recording_) {
    output_recording_ = std::make_unique<RecordingBuffer>(out_.rdbuf());
    out_.rdbuf(output_recording_.get());
  }
  if (!error_recording_ && isatty(STDERR_FILENO) == 1) {
    error_recording_ = std::make_unique<RecordingBuffer>(std::cerr.rdbuf());
    std::cerr.rdbuf(error_recording_.get());
  }
}

void TerminalScreen::restore() {
  out_.flush();
  std::fflush(stdout);
  leave_alternate_screen();
  if (output_recording_ && out_.rdbuf() == output_recording_.get())
    out_.rdbuf(static_cast<RecordingBuffer*>(output_recording_.get())->inner());
  if (error_recording_ && std::cerr.rdbuf() == error_recording_.get())
    std::cerr.rdbuf(static_cast<RecordingBuffer*>(error_recording_.get())->inner());
  output_recording_.reset();
  error_recording_.reset();
  transcript.length = 0;
}

void note_echoed_input(int input_fd, const char* bytes, std::size_t count) {
  // Echoed by the terminal while lines are read; keys of the graphics phase are not.
  if (restore_state.in_alternate_screen && !restore_state.keys_raw && isatty(input_fd) == 1)
    record(bytes, count);
}

std::unique_ptr<TerminalKeys> TerminalKeys::open(int input_fd) {
  if (!isatty(input_fd))
    return nullptr;
  return std::unique_ptr<TerminalKeys>(new TerminalKeys(input_fd));
}

TerminalKeys::~TerminalKeys() {
  leave_key_mode();
}

void TerminalKeys::enter_key_mode() {
  if (restore_state.keys_raw)
    return;
  termios modes{};
  if (tcgetattr(fd_, &modes) != 0)
    return;
  restore_state.saved_modes = modes;
  restore_state.keys_fd = fd_;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  restore_state.key_modes = modes;
  // TCSANOW: keys typed ahead of the graphics phase are kept for it.
  restore_state.keys_raw = 1;
  if (tcsetattr(fd_, TCSANOW, &modes) != 0)
    restore_state.keys_raw = 0;
}

void TerminalKeys::leave_key_mode() {
  restore_key_modes();
}

void install_exit_signals() {
  struct sigaction action {};
  action.sa_handler = on_exit_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : exit_signals) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (const int signal_number : exit_signals) {
    // Ignored at start (nohup, a background job) means the caller wants it to stay so.
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN)
      continue;
    sigaction(signal_number, &action, nullptr);
  }
  install_crash_handlers();
  // A reader that has gone, or a file-size limit, is a failed write to report, not a
  // reason to die before the report is safe.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  install_stop_handler();
}

void install_out_of_memory_handler() {
  std::set_new_handler(on_out_of_memory);
}

}  // namespace gudgeon
