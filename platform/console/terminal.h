// The terminal the program was started from. TerminalScreen keeps the user's screen by
// switching to the terminal's alternate screen for the run (capabilities from terminfo,
// so nothing is hand-written); TerminalKeys reads console keys in non-canonical, no-echo
// mode during the graphics phase. Both give the terminal back on every way out: normally,
// through their destructors, and from the signal handlers of install_exit_signals().
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <streambuf>

#include "platform/console/text_screen.h"

namespace gudgeon {

inline constexpr int standard_input_fd = 0;
inline constexpr int standard_output_fd = 1;
inline constexpr int standard_error_fd = 2;

bool is_terminal(int fd);

class TerminalScreen final : public TextScreen {
 public:
  // Null when `output_fd` is not a terminal. A terminal without an alternate screen
  // (or an unknown TERM) gives a screen whose save and restore do nothing.
  static std::unique_ptr<TerminalScreen> open(int output_fd, std::ostream& out);
  ~TerminalScreen() override;

  void save() override;     // enters the alternate screen
  void restore() override;  // leaves it: the screen and cursor found at start come back

 private:
  explicit TerminalScreen(std::ostream& out) : out_(out) {}
  std::ostream& out_;
  // Between save and restore, the output streams pass through these, which keep what
  // they write for Ctrl-Z and fg to show again.
  std::unique_ptr<std::streambuf> output_recording_;
  std::unique_ptr<std::streambuf> error_recording_;
};

// Standard input read as lines from a terminal was echoed onto its screen; the screen's
// copy for Ctrl-Z and fg keeps it. Called by ConsoleInput with every read.
void note_echoed_input(int input_fd, const char* bytes, std::size_t count);

class TerminalKeys {
 public:
  // Null when `input_fd` is not a terminal.
  static std::unique_ptr<TerminalKeys> open(int input_fd);
  ~TerminalKeys();

  void enter_key_mode();  // keys one at a time, not echoed
  void leave_key_mode();  // the modes found at start

 private:
  explicit TerminalKeys(int input_fd) : fd_(input_fd) {}
  int fd_;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT give the terminal back, remove an unfinished
// report's temporary file and end the process with 128 + the signal's number. SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT do the same and then end it by the signal itself.
// An exit signal ignored at start (nohup) stays ignored. SIGPIPE and SIGXFSZ are ignored:
// they become write errors. SIGTSTP (Ctrl-Z) gives the terminal back while the process is
// stopped and takes it again when it continues.
void install_exit_signals();

// Memory that runs out, in any allocation of any thread, ends the run as an exit signal
// does: the terminal given back and an unfinished report's temporary file removed, then
// "gudgeon: out of memory" on standard error and exit code 1, never an abort or a core
// dump. Not an exception: one may be thrown where none can be caught (a worker thread, a
// destructor), or not at all when memory ran out before its own reserve was set aside.
void install_out_of_memory_handler();

}  // namespace gudgeon
