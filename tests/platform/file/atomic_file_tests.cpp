/*
 * Runs AtomicFile through open, write and commit in a temporary folder, then looks at the target's
 * bytes, type and mode and at the names left beside it. The tests use relative names, so they need
 * that folder as the current directory. They cover the three ways of writing: replacing the target
 * through a temporary file, writing through to a FIFO, and writing in place where the folder
 * refuses new files. Failures come from swapped entries in the process-wide file_system_calls(),
 * which CallsRestored puts back, or from size limits and dropped privileges, which are confined to
 * a forked child.
 */
#include "platform/file/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file/temporary_names.h"
#include "tests/support/temp_dir.h"

namespace gudgeon {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// Names in the folder other than the ones a test made: a leftover temporary file shows.
std::vector<std::string> leftovers(const std::vector<std::string>& expected) {
  // Reports only names that are there and not expected. An expected name that is missing goes
  // unnoticed, so a test that needs a file to survive must check for it separately.
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end())
      found.push_back(name);
  }
  return found;
}

// Runs `body` in a child, as an unprivileged user when the test runs as root (root writes
// into any folder and any file); the child's exit code, or 77 when privileges cannot be
// dropped.
int as_unprivileged(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(77);
    // _exit skips the destructors and exit handlers copied from the parent, so the child cannot
    // remove the temporary folder the parent still uses. Only the low eight bits of the body's
    // result reach the parent, so it has to lie between 0 and 255.
    _exit(body());
  }
  int status = 0;
  // -1 covers a failed fork and a child killed by a signal; neither has an exit code to return.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

mode_t mode_of(const char* path) {
  struct stat st {};
  // lstat reports on a link itself, not on its target. The result holds the file type as well as
  // the permissions: callers test it with S_ISREG and the like, or mask it with 07777.
  EXPECT_EQ(lstat(path, &st), 0) << path;
  return st.st_mode;
}

// The file system calls as the program has them, whatever a test put in their place.
class CallsRestored {
 public:
  // Takes a copy of the whole table, so an instance must exist before a test replaces an entry.
  // The destructor also runs when a failed ASSERT leaves the test early, which keeps a fake call
  // out of the tests that follow.
  CallsRestored() : saved_(file_system_calls()) {}
  ~CallsRestored() { file_system_calls() = saved_; }
  CallsRestored(const CallsRestored&) = delete;
  CallsRestored& operator=(const CallsRestored&) = delete;

 private:
  FileSystemCalls saved_;
};

class Atomic : public testing::Test {
 protected:
  // Writes `content` through an AtomicFile and commits; the error number, 0 on success.
  static int write_whole(const std::string& content) {
    int error = 0;
    // Open reports through `error` because there is no object to ask yet; later failures are read
    // from the file itself. The file is destroyed on return, so callers see the folder after its
    // clean-up.
    auto file = AtomicFile::open("TOLM.OUT", error);
    if (!file)
      return error;
    if (!file->write(content) || !file->commit())
      return file->error_number();
    return 0;
  }
  TempDir dir_;
};

// What may stand under the target's name, and what must become of it and of any victim.
struct NameCase {
  const char* name;
  // Runs inside the temporary folder after `victim` has been written, so it can link to that file.
  std::function<void()> make;
};

class AtomicReplaces : public Atomic, public testing::WithParamInterface<NameCase> {};

TEST_P(AtomicReplaces, TheNameWithANewRegularFileAndLeavesAnyOtherNameAlone) {
  write_file("victim", "not yours\n");
  GetParam().make();
  ASSERT_EQ(write_whole("report\r\n"), 0);
  EXPECT_TRUE(S_ISREG(mode_of("TOLM.OUT")));
  EXPECT_EQ(read_file("TOLM.OUT"), "report\r\n");
  // In the HardLink case TOLM.OUT and `victim` start as one file with two names. A count of 1 and
  // an unchanged `victim` show that the name got a new file; writing into the old one would have
  // changed both.
  EXPECT_EQ(fs::hard_link_count("TOLM.OUT"), 1u);
  EXPECT_EQ(read_file("victim"), "not yours\n");
  EXPECT_EQ(leftovers({"TOLM.OUT", "victim", "dir"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Names, AtomicReplaces,
    testing::Values(NameCase{"Nothing", [] {}},
                    NameCase{"OldReport", [] { write_file("TOLM.OUT", "old\r\n"); }},
                    NameCase{"HardLink", [] { fs::create_hard_link("victim", "TOLM.OUT"); }}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// A link is followed to its final target, which is replaced; every link stays as it was.
struct LinkCase {
  const char* name;
  std::function<void()> make;
  const char* target;  // where the bytes must land
};

class AtomicFollows : public Atomic, public testing::WithParamInterface<LinkCase> {};

TEST_P(AtomicFollows, TheLinksToTheirTargetAndReplacesItThere) {
  fs::create_directories("results/deep");
  GetParam().make();
  // The link's text is kept from before the write, because a rename onto TOLM.OUT itself would put
  // a regular file where the link was.
  const fs::path link_was = fs::read_symlink("TOLM.OUT");
  ASSERT_EQ(write_whole("report\r\n"), 0);
  EXPECT_EQ(fs::read_symlink("TOLM.OUT"), link_was);
  EXPECT_EQ(read_file(GetParam().target), "report\r\n");
  EXPECT_TRUE(S_ISREG(mode_of(GetParam().target)));
  // The temporary file's name starts with a dot and it may sit beside the final target, so each
  // folder a link can lead to is searched. directory_iterator leaves out "." and "..", which would
  // match otherwise.
  for (const char* folder : {".", "results", "results/deep"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, AtomicFollows,
    testing::Values(LinkCase{"ToAFile",
                             [] {
                               write_file("results/run7.txt", "old\r\n");
                               fs::create_symlink("results/run7.txt", "TOLM.OUT");
                             },
                             "results/run7.txt"},
                    LinkCase{"Dangling", [] { fs::create_symlink("results/new.txt", "TOLM.OUT"); },
                             "results/new.txt"},
                    // Relative links are read from the folder each one is in.
                    LinkCase{"Chain",
                             [] {
                               // TOLM.OUT leads to results/hop, whose text "deep/last.txt" counts
                               // from results/, giving results/deep/last.txt. Read from the
                               // current directory it would name deep/last.txt, in a folder that
                               // does not exist.
                               fs::create_symlink("deep/last.txt", "results/hop");
                               fs::create_symlink("results/hop", "TOLM.OUT");
                             },
                             "results/deep/last.txt"},
                    LinkCase{
                        "Absolute",
                        [] { fs::create_symlink(fs::absolute("results/abs.txt"), "TOLM.OUT"); },
                        "results/abs.txt"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(Atomic, ALinkToAFolderOrALoopIsAFailureToOpen) {
  fs::create_directory("dir");
  fs::create_directory_symlink("dir", "TOLM.OUT");
  EXPECT_EQ(write_whole("report"), EISDIR);
  // Removes the link only; `dir` stays and is expected below. The next two links point at each
  // other, so following them has no end and must stop with ELOOP.
  fs::remove("TOLM.OUT");
  fs::create_symlink("loop", "TOLM.OUT");
  fs::create_symlink("TOLM.OUT", "loop");
  EXPECT_EQ(write_whole("report"), ELOOP);
  EXPECT_EQ(leftovers({"TOLM.OUT", "loop", "dir"}), std::vector<std::string>{});
}

TEST_F(Atomic, AFifoIsWrittenThroughToItsReader) {
  ASSERT_EQ(mkfifo("TOLM.OUT", 0644), 0);
  std::string received;
  // Both ends of a FIFO have to be open before data can pass, and a plain open for reading waits
  // for a writer. The reader therefore needs a thread of its own.
  std::thread reader([&] { received = read_file("TOLM.OUT"); });
  int error = 0;
  auto file = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->mode(), WriteMode::through);
  EXPECT_TRUE(file->write("report\r\n"));
  EXPECT_TRUE(file->commit());
  // The reader gets its end of file only when the writing end is closed, so the file has to go
  // before the join or the two could wait for each other.
  file.reset();
  reader.join();
  EXPECT_EQ(received, "report\r\n");
  EXPECT_TRUE(S_ISFIFO(mode_of("TOLM.OUT")));
}

TEST_F(Atomic, ASocketIsRefusedAndLeftAlone) {
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "TOLM.OUT");
  // Binding creates the socket's name in the folder, which is all this test needs; no connection
  // is made.
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  FileProblem problem;
  EXPECT_EQ(AtomicFile::open("TOLM.OUT", problem), nullptr);
  // ENXIO is also what Linux gives for open() on a socket, so the refusal reads like the system's
  // own. The FileProblem form of open adds a reason in words to the number.
  EXPECT_EQ(problem.error_number, ENXIO);
  EXPECT_NE(problem.reason, nullptr);
  EXPECT_TRUE(S_ISSOCK(mode_of("TOLM.OUT")));
  close(listener);
}

TEST_F(Atomic, TheTemporaryFileIsLockedWhileItIsWritten) {
  int error = 0;
  auto file = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  // With nothing expected, the one name found must be the temporary file: the target does not
  // appear before the commit.
  const std::vector<std::string> temporary = leftovers({});
  ASSERT_EQ(temporary.size(), 1u);
  // A lock of its own open file, as another run would try it.
  const int other = ::open(temporary[0].c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // flock locks belong to the open file, not the process, so this second open conflicts with the
  // first even within one process. LOCK_NB turns the wait into EWOULDBLOCK; without it the test
  // would hang.
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  close(other);
  EXPECT_TRUE(file->write("report") && file->commit());
}

// Where files cannot be made without a name, the temporary file is made under its name and
// locked at once; the rest is the same.
TEST_F(Atomic, WithoutUnnamedFilesTheNamedTemporaryIsLockedAndReplacesTheTarget) {
  const CallsRestored restored;
  // Stands in for a file system that cannot make unnamed files, so open has to take its other
  // route.
  file_system_calls().open_unnamed = [](int, unsigned) {
    errno = EOPNOTSUPP;
    return -1;
  };
  write_file("TOLM.OUT", "old\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0604), 0);
  int error = 0;
  auto file = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  const std::vector<std::string> temporary = leftovers({"TOLM.OUT"});
  ASSERT_EQ(temporary.size(), 1u);
  // The old file's bits are on the temporary file before the commit, so the rename does not expose
  // the new content under a different mode, even briefly.
  EXPECT_EQ(mode_of(temporary[0].c_str()) & 07777, 0604u);
  const int other = ::open(temporary[0].c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1);
  close(other);
  EXPECT_TRUE(file->write("report") && file->commit());
  EXPECT_EQ(read_file("TOLM.OUT"), "report");
  EXPECT_EQ(mode_of("TOLM.OUT") & 07777, 0604u);
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

// Only ".TOLM.OUT." and six letters or digits, and only unlocked, is a killed run's.
TEST_F(Atomic, RemovesTheUnlockedLeftoversOfKilledRunsAndNothingElse) {
  // Each name misses one condition: held01 has the right form but is locked below, ab12 is too
  // short, ab12!x has a character that is no letter or digit, abc1234 is too long, .OTHER belongs
  // to another target, and the last has no leading dot.
  const std::vector<std::string> kept = {".TOLM.OUT.held01",  ".TOLM.OUT.ab12", ".TOLM.OUT.ab12!x",
                                         ".TOLM.OUT.abc1234", ".OTHER.abc123",  "TOLM.OUT.abc123"};
  for (const std::string& name : kept)
    write_file(name, "x");
  write_file(".TOLM.OUT.a1B2c3", "partial");
  write_file(".TOLM.OUT.Zz9900", "partial");
  const int held = ::open(".TOLM.OUT.held01", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  FileProblem problem;
  std::vector<std::string> removed;
  auto file = AtomicFile::open("TOLM.OUT", problem, &removed);
  ASSERT_NE(file, nullptr) << problem.error_number;
  // Folders list their entries in no fixed order. Sorted by byte, 'Z' comes before 'a', hence the
  // order expected below.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".TOLM.OUT.Zz9900", ".TOLM.OUT.a1B2c3"}));
  EXPECT_TRUE(file->write("report") && file->commit());
  std::vector<std::string> expected = kept;
  expected.push_back("TOLM.OUT");
  EXPECT_EQ(leftovers(expected), std::vector<std::string>{});
  // The check above finds only extra names; this loop shows that none of the kept ones was
  // removed.
  for (const std::string& name : kept)
    EXPECT_TRUE(fs::exists(name)) << name;
  close(held);
}

TEST_F(Atomic, ANameTooLongForTheUsualTemporaryGetsAShorterOne) {
  // A dot, 250 letters, a dot and six characters make 258 bytes, over the 255 that Linux file
  // systems commonly allow. Cutting the name to 247 letters gives 1 + 247 + 1 + 6 = 255. Leftovers
  // have to be sought under the same shortened name, or they would pile up.
  const std::string name(250, 'n');
  const std::string shortened_leftover = "." + std::string(247, 'n') + ".Qq1Ww2";
  write_file(shortened_leftover, "partial");
  FileProblem problem;
  std::vector<std::string> removed;
  auto file = AtomicFile::open(name, problem, &removed);
  ASSERT_NE(file, nullptr) << problem.error_number;
  EXPECT_EQ(removed, std::vector<std::string>{shortened_leftover});
  const std::vector<std::string> temporary = leftovers({});
  ASSERT_EQ(temporary.size(), 1u);
  EXPECT_EQ(temporary[0].size(), 255u);
  EXPECT_TRUE(file->write("report") && file->commit());
  EXPECT_EQ(read_file(name), "report");
  EXPECT_EQ(leftovers({name}), std::vector<std::string>{});
}

TEST_F(Atomic, TheSignalCleanUpFindsATemporaryFileInAnotherFolder) {
  fs::create_directory("sub");
  int error = 0;
  auto file = AtomicFile::open("sub/TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  fs::create_directory("elsewhere");
  // The clean-up is static and gets no path, so it relies on what open recorded. From this folder
  // a bare "sub/..." would lead nowhere.
  fs::current_path("elsewhere");
  AtomicFile::remove_unfinished();
  // Back to the temporary folder, since the check below uses a relative name.
  fs::current_path("..");
  EXPECT_TRUE(fs::is_empty("sub"));
}

// File systems without modes refuse fchmod; what cannot be made there is not an error.
class AtomicWithoutModes : public Atomic, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // The fixture's members are built before SetUp runs, so restored_ already holds the real calls
    // when fchmod is replaced. The error number is static because the lambda captures nothing and
    // can still read it.
    refusal = GetParam();
    file_system_calls().fchmod = [](int, unsigned) {
      errno = refusal;
      return -1;
    };
  }
  static inline int refusal = 0;
  const CallsRestored restored_;
};

TEST_P(AtomicWithoutModes, WritesTheFileWithTheModeItGets) {
  write_file("TOLM.OUT", "old\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0644), 0);
  int error = 0;
  auto file = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(file->mode(), WriteMode::replace);
  EXPECT_TRUE(file->write("report") && file->commit());
  EXPECT_EQ(read_file("TOLM.OUT"), "report");
  // The old file had 0644, but with fchmod refused the new one keeps the 0600 it was created with.
  // The loss is towards fewer rights, not more.
  EXPECT_EQ(mode_of("TOLM.OUT") & 07777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, AtomicWithoutModes, testing::Values(ENOSYS, EPERM, EOPNOTSUPP),
                         [](const testing::TestParamInfo<int>& info) {
                           // Turns the error number into its symbolic name, because test names may
                           // hold only letters, digits and underscores.
                           return std::string(strerrorname_np(info.param));
                         });

TEST_F(Atomic, ADifferentFailureOfTheModeIsAFailureToOpen) {
  const CallsRestored restored;
  // EIO is not among the refusals that open puts up with, so it must come back to the caller, with
  // neither a target nor a temporary file left behind.
  file_system_calls().fchmod = [](int, unsigned) {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(write_whole("report"), EIO);
  EXPECT_EQ(leftovers({}), std::vector<std::string>{});
}

TEST_F(Atomic, RootReplacingAnotherUsersFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another user";
  write_file("TOLM.OUT", "old\r\n");
  // The id differs from root's, so a replacement that merely belonged to its creator would fail
  // the checks below.
  ASSERT_EQ(chown("TOLM.OUT", 65534, 65534), 0);
  ASSERT_EQ(chmod("TOLM.OUT", 0640), 0);
  ASSERT_EQ(write_whole("report"), 0);
  struct stat st {};
  ASSERT_EQ(stat("TOLM.OUT", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(Atomic, NewFileGetsTheUmasksModeAndAReplacedOneKeepsItsBits) {
  // A new file gets 0666 without the bits of 027, which is 0640. The later 0604 has a read bit for
  // others that this umask would clear, so finding it again shows that the old bits were copied
  // past the umask.
  const mode_t previous = umask(027);
  EXPECT_EQ(write_whole("one"), 0);
  EXPECT_EQ(mode_of("TOLM.OUT") & 07777, 0640u);
  ASSERT_EQ(chmod("TOLM.OUT", 0604), 0);
  EXPECT_EQ(write_whole("two"), 0);
  EXPECT_EQ(mode_of("TOLM.OUT") & 07777, 0604u);
  // The umask belongs to the whole process and would carry over into later tests.
  umask(previous);
}

TEST_F(Atomic, ADirectoryOfTheNameIsAFailureToOpen) {
  fs::create_directory("TOLM.OUT");
  EXPECT_EQ(write_whole("report"), EISDIR);
  EXPECT_TRUE(fs::is_directory("TOLM.OUT"));
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

// Every way of not committing: the target is as it was and nothing else is left.
struct UnfinishedCase {
  const char* name;
  std::function<void(AtomicFile&)> end;
};

class AtomicUnfinished : public Atomic, public testing::WithParamInterface<UnfinishedCase> {};

TEST_P(AtomicUnfinished, LeavesTheOldFileAndNoTemporaryFile) {
  write_file("TOLM.OUT", "old report\r\n");
  int error = 0;
  auto file = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(file, nullptr) << error;
  ASSERT_EQ(file->mode(), WriteMode::replace);
  ASSERT_TRUE(file->write(std::string(100000, 'x')));
  // Makes sure the temporary file has a name at this point; otherwise finding none at the end
  // would prove nothing about the clean-up.
  EXPECT_EQ(leftovers({"TOLM.OUT"}).size(), 1u) << "the temporary file beside the target";
  GetParam().end(*file);
  // In the Destroyed case this is the ending itself. In the others the destructor runs after the
  // temporary file is already gone, and must do no harm then.
  file.reset();
  EXPECT_EQ(read_file("TOLM.OUT"), "old report\r\n");
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AtomicUnfinished,
    testing::Values(UnfinishedCase{"Discarded", [](AtomicFile& f) { f.discard(); }},
                    UnfinishedCase{"Destroyed", [](AtomicFile&) {}},
                    UnfinishedCase{"RemovedAsBySignal",
                                   [](AtomicFile&) { AtomicFile::remove_unfinished(); }},
                    UnfinishedCase{"DiscardedThenCommitted",
                                   [](AtomicFile& f) {
                                     f.discard();
                                     // A discarded file cannot be brought back: commit has to
                                     // report failure and not touch the target.
                                     EXPECT_FALSE(f.commit());
                                   }}),
    [](const testing::TestParamInfo<UnfinishedCase>& info) { return info.param.name; });

TEST_F(Atomic, AFailedWriteFailsTheCommitAndKeepsTheOldFile) {
  write_file("TOLM.OUT", "old report\r\n");
  // The size limit and the ignored signal would hold for the rest of the test program, so they are
  // set in a child.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    const rlimit limit{4096, 4096};
    // Writing past the limit raises SIGXFSZ, which kills the process by default. When it is
    // ignored, the write fails with EFBIG and AtomicFile can handle it.
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(3);
    int error = 0;
    auto file = AtomicFile::open("TOLM.OUT", error);
    if (!file)
      _exit(4);
    // 10000 bytes do not fit under the 4096-byte limit. The failure has to stick: the one-byte
    // write after it and the commit fail too, and error_number still gives the first cause.
    const bool wrote = file->write(std::string(10000, 'x'));
    const bool later = file->write("y");
    const bool committed = file->commit();
    _exit(!wrote && !later && !committed && file->error_number() == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file("TOLM.OUT"), "old report\r\n");
  // The child left through _exit, which runs no destructors, so the temporary file was removed by
  // the failing calls themselves.
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

TEST_F(Atomic, TwoWritersEachCompleteTheirOwnFileAndTheLastCommitWins) {
  int error = 0;
  auto first = AtomicFile::open("TOLM.OUT", error);
  // Each open gets a temporary file of its own, and the second must leave the first one's alone
  // although both have the same target.
  auto second = AtomicFile::open("TOLM.OUT", error);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(first->write("first, "));
  ASSERT_TRUE(second->write("second, "));
  ASSERT_TRUE(first->write("whole"));
  ASSERT_TRUE(second->write("whole"));
  ASSERT_TRUE(second->commit());
  EXPECT_EQ(read_file("TOLM.OUT"), "second, whole");
  // The later commit replaces a complete file with another complete one; the writes, made in turn,
  // do not mix.
  ASSERT_TRUE(first->commit());
  EXPECT_EQ(read_file("TOLM.OUT"), "first, whole");
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

// The cases that need the folder or the file to refuse this process.
class AtomicUnprivileged : public Atomic {
 protected:
  void SetUp() override {
    // The unprivileged child must reach the folder but not write into it.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  }
  // Without write permission on the folder, no name can be added, replaced or removed, but a file
  // already in it can still be opened. Call this after the test's files are made, since a test
  // user other than root is bound by it too.
  void lock_folder() { ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0); }
  // The child's view of a write of "new report": its error number, -2 when written in
  // place, 0 when replaced.
  int attempt() {
    // An exit code cannot carry -2, so the child uses 101 for a completed write in place and 100
    // for a failed write or commit; an error number from open passes through as it is.
    const int code = as_unprivileged([] {
      int error = 0;
      auto file = AtomicFile::open("TOLM.OUT", error);
      if (!file)
        return error;
      const bool in_place = file->mode() == WriteMode::in_place;
      if (!file->write("new report") || !file->commit())
        return 100;
      return in_place ? 101 : 0;
    });
    // Only noted here, because GTEST_SKIP returns from the function it stands in and needs one
    // that returns void. Callers test skipped_ before they look at the result.
    if (code == 77)
      skipped_ = true;
    return code == 101 ? -2 : code;
  }
  void chown_to_child(const char* path) {
    // Gives the file to the user the child will run as. Without root the child keeps the test's
    // own user, who already owns it.
    if (geteuid() == 0) {
      ASSERT_EQ(lchown(path, 65534, 65534), 0);
    }
  }
  bool skipped_ = false;
};

TEST_F(AtomicUnprivileged, AReadOnlyFileInAWritableFolderIsKept) {
  write_file("TOLM.OUT", "keep me\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0444), 0);
  chown_to_child("TOLM.OUT");
  const int result = attempt();
  if (skipped_)
    GTEST_SKIP() << "cannot drop privileges here";
  // A rename needs rights on the folder only, so replacing would have succeeded here. EACCES shows
  // that the read-only file's own mode is respected as well.
  EXPECT_EQ(result, EACCES);
  EXPECT_EQ(read_file("TOLM.OUT"), "keep me\r\n");
  EXPECT_EQ(leftovers({"TOLM.OUT"}), std::vector<std::string>{});
}

TEST_F(AtomicUnprivileged, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  write_file("TOLM.OUT", "old report that is longer\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0666), 0);
  lock_folder();
  const int result = attempt();
  if (skipped_)
    GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(result, -2);
  // The new text is shorter than the old, so any missing truncation would show as a tail of the
  // old report.
  EXPECT_EQ(read_file("TOLM.OUT"), "new report");
}

// In a folder that refuses new files, what cannot be written in place is not written.
struct LockedCase {
  const char* name;
  std::function<void()> make;
  int error;
};

class AtomicLockedFolder : public AtomicUnprivileged,
                           public testing::WithParamInterface<LockedCase> {};

TEST_P(AtomicLockedFolder, RefusesWhatItCannotWriteInPlace) {
  write_file("victim", "not yours\n");
  // Writable by anyone, so that in the HardLink case the file's mode cannot be the reason for the
  // refusal. A write in place would reach `victim` through the shared file.
  ASSERT_EQ(chmod("victim", 0666), 0);
  GetParam().make();
  lock_folder();
  const int result = attempt();
  if (skipped_)
    GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(result, GetParam().error);
  EXPECT_EQ(read_file("victim"), "not yours\n");
  EXPECT_EQ(leftovers({"TOLM.OUT", "victim"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Names, AtomicLockedFolder,
    testing::Values(LockedCase{"Nothing", [] {}, EACCES},
                    LockedCase{"HardLink", [] { fs::create_hard_link("victim", "TOLM.OUT"); },
                               EACCES},
                    LockedCase{"Fifo", [] { ASSERT_EQ(mkfifo("TOLM.OUT", 0666), 0); }, EACCES}),
    [](const testing::TestParamInfo<LockedCase>& info) { return info.param.name; });

TEST_F(AtomicUnprivileged, AnInPlaceWriteThatFailsLeavesAnEmptyFileNotAPartOne) {
  write_file("TOLM.OUT", "old report\r\n");
  ASSERT_EQ(chmod("TOLM.OUT", 0666), 0);
  lock_folder();
  const int code = as_unprivileged([] {
    // Same limit as for a failed replacement, but here the bytes go straight into the target, so
    // the old report cannot be saved.
    const rlimit limit{4096, 4096};
    signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      return 3;
    int error = 0;
    auto file = AtomicFile::open("TOLM.OUT", error);
    if (!file || file->mode() != WriteMode::in_place)
      return 4;
    const bool wrote = file->write(std::string(10000, 'x'));
    return !wrote && !file->commit() && file->error_number() == EFBIG ? 0 : 1;
  });
  if (code == 77)
    GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_EQ(code, 0);
  // Up to 4096 bytes could have been written before the failure. They are cut away, so a reader
  // finds an empty file and cannot take a part for a whole report.
  EXPECT_EQ(read_file("TOLM.OUT"), "");
}

}  // namespace
}  // namespace gudgeon
