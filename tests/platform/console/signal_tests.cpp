// The process-ending signals, each delivered in a child at a chosen moment of a file
// being written: the old file must survive whole and no temporary file may stay behind,
// and the child must end the way the signal says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "platform/console/console_output.h"
#include "platform/console/terminal.h"
#include "platform/file/atomic_file.h"
#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define GUDGEON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUDGEON_ASAN 1
#endif
#endif

namespace gudgeon {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr const char* old_report = "old report\r\n";

std::size_t names_in_folder() {
  std::size_t count = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("."))
    ++count;
  return count;
}

enum class Moment { after_open, after_blocks, before_commit, after_commit };

// How the child ends itself: a signal sent to it, or a fault of its own.
enum class Cause { raised, null_write, abort_call };

struct SignalCase {
  const char* name;
  int signal_number;
  Cause cause;
  Moment moment;
};

// A real fault, which UBSan would otherwise stop at before the processor does.
__attribute__((no_sanitize("undefined"))) void write_through_null() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void end_by(const SignalCase& c) {
  switch (c.cause) {
    case Cause::raised:
      raise(c.signal_number);
      break;
    case Cause::null_write:
      write_through_null();
      break;
    case Cause::abort_call:
      std::abort();
  }
}

class SignalDuringWrite : public testing::TestWithParam<SignalCase> {
 protected:
  TempDir dir_;
};

TEST_P(SignalDuringWrite, KeepsTheOldFileOrLeavesTheNewOneWholeAndNoTemporaryFile) {
  const SignalCase c = GetParam();
  write_file("TOLM.OUT", old_report);
  const std::string block(1 << 16, 'x');
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    install_exit_signals();
    int error = 0;
    auto file = AtomicFile::open("TOLM.OUT", error);
    if (!file)
      _exit(3);
    if (c.moment != Moment::after_open) {
      for (int i = 0; i < 16; ++i) {
        if (!file->write(block))
          _exit(4);
      }
    }
    if (c.moment == Moment::after_commit && !file->commit())
      _exit(5);
    end_by(c);
    _exit(6);  // the signal did not end the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const bool exit_signal = c.signal_number == SIGTERM || c.signal_number == SIGINT ||
                           c.signal_number == SIGHUP || c.signal_number == SIGQUIT;
  if (exit_signal) {
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
#ifdef GUDGEON_ASAN
    // The sanitizer reports a fault and then aborts.
    if (c.signal_number != SIGILL && WTERMSIG(status) == SIGABRT) {
      SUCCEED();
    } else
#endif
    {
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
    }
  }
  const std::string left = read_file("TOLM.OUT");
  if (c.moment == Moment::after_commit) {
    EXPECT_EQ(left.size(), 16 * block.size());
  } else {
    EXPECT_EQ(left, old_report);
  }
  EXPECT_EQ(names_in_folder(), 1u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalDuringWrite,
    testing::Values(SignalCase{"TermAfterOpen", SIGTERM, Cause::raised, Moment::after_open},
                    SignalCase{"TermAfterBlocks", SIGTERM, Cause::raised, Moment::after_blocks},
                    SignalCase{"TermAfterCommit", SIGTERM, Cause::raised, Moment::after_commit},
                    SignalCase{"IntAfterBlocks", SIGINT, Cause::raised, Moment::after_blocks},
                    SignalCase{"HupAfterBlocks", SIGHUP, Cause::raised, Moment::after_blocks},
                    SignalCase{"QuitAfterBlocks", SIGQUIT, Cause::raised, Moment::after_blocks},
                    SignalCase{"SegvRaised", SIGSEGV, Cause::raised, Moment::after_blocks},
                    SignalCase{"SegvByAFault", SIGSEGV, Cause::null_write, Moment::after_blocks},
                    SignalCase{"SegvAfterCommit", SIGSEGV, Cause::raised, Moment::after_commit},
                    SignalCase{"Bus", SIGBUS, Cause::raised, Moment::after_blocks},
                    SignalCase{"Fpe", SIGFPE, Cause::raised, Moment::after_open},
                    SignalCase{"Ill", SIGILL, Cause::raised, Moment::after_blocks},
                    SignalCase{"Abort", SIGABRT, Cause::abort_call, Moment::after_blocks}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

#ifndef GUDGEON_ASAN  // the sanitizer's allocator reports a failure itself, without the handler
// Memory running out half-way through a report, in a worker thread: the old report stays,
// no temporary file is left, and one line says why, with exit code 1 and no core.
TEST(OutOfMemory, EndsTheRunWithOneLineAndKeepsTheOldFile) {
  const TempDir dir;
  write_file("TOLM.OUT", old_report);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (!std::freopen("stderr.txt", "w", stderr))
      _exit(3);
    install_exit_signals();
    install_out_of_memory_handler();
    int error = 0;
    auto file = AtomicFile::open("TOLM.OUT", error);
    if (!file || !file->write(std::string(1 << 16, 'x')))
      _exit(4);
    std::thread worker([] {
      // More than any address space holds, so that no limit of the machine's decides.
      volatile std::size_t too_much = std::size_t{1} << 62;
      void* volatile never = ::operator new(too_much);
      (void)never;
    });
    worker.join();
    _exit(5);  // the allocation succeeded or came back
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file("stderr.txt"), "gudgeon: out of memory\n");
  fs::remove("stderr.txt");
  EXPECT_EQ(read_file("TOLM.OUT"), old_report);
  EXPECT_EQ(names_in_folder(), 1u) << "a temporary file was left behind";
}

// On a terminal the user's screen comes back before the line is said, so it stays in view.
TEST(OutOfMemory, GivesTheTerminalBackBeforeSayingSo) {
  if (!fs::exists("/lib/terminfo/x/xterm") && !fs::exists("/usr/share/terminfo/x/xterm"))
    GTEST_SKIP() << "no terminfo entry for xterm";
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string screen_name = ptsname(terminal);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const int screen = open(screen_name.c_str(), O_RDWR | O_NOCTTY);
    if (screen < 0 || dup2(screen, STDOUT_FILENO) < 0 || dup2(screen, STDERR_FILENO) < 0)
      _exit(3);
    setenv("TERM", "xterm", 1);
    install_exit_signals();
    install_out_of_memory_handler();
    const std::unique_ptr<TerminalScreen> text_screen =
        TerminalScreen::open(STDOUT_FILENO, std::cout);
    if (!text_screen)
      _exit(4);
    text_screen->save();
    std::cout << "the dialogue" << std::flush;
    volatile std::size_t too_much = std::size_t{1} << 62;
    void* volatile never = ::operator new(too_much);
    (void)never;
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Everything the child wrote is waiting on the terminal's other side; then EIO.
  std::string shown;
  char bytes[4096];
  for (ssize_t count; (count = read(terminal, bytes, sizeof bytes)) > 0;)
    shown.append(bytes, static_cast<std::size_t>(count));
  close(terminal);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::size_t entered = shown.find("\x1b[?1049h");
  const std::size_t dialogue = shown.find("the dialogue");
  const std::size_t left = shown.find("\x1b[?1049l");
  const std::size_t said = shown.find("gudgeon: out of memory");
  ASSERT_NE(said, std::string::npos) << shown;
  EXPECT_TRUE(entered < dialogue && dialogue < left && left < said) << shown;
}
#endif

// nohup and background jobs ignore some signals for the programs they start.
TEST(ExitSignals, OneIgnoredAtStartStaysIgnored) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    signal(SIGHUP, SIG_IGN);
    install_exit_signals();
    raise(SIGHUP);
    raise(SIGTERM);
    _exit(6);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << "SIGHUP ended it, or SIGTERM did not";
}

// Writes to a pipe whose reader has gone fail with EPIPE instead of ending the process,
// and the output stream keeps that reason.
TEST(OutputSignals, ABrokenPipeIsAWriteErrorNotAnEnd) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    install_exit_signals();
    int fds[2];
    if (pipe(fds) != 0)
      _exit(3);
    close(fds[0]);
    ConsoleOutput output(fds[1]);
    std::ostream out(&output);
    out << "Your data is on: TOLM.OUT\n" << std::flush;
    const bool failed = !out && output.error_number() == EPIPE;
    out << "more" << std::flush;  // dropped, and the first reason stays
    _exit(failed && output.error_number() == EPIPE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace gudgeon
