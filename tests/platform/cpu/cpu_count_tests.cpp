/*
 * Checks the CPU count from the bottom up: quota texts read as a number, then cgroup trees
 * searched for the tightest quota, then the count that a process bound to one CPU gets. The cgroup
 * cases write a membership file `self` and a `mount` tree in a temporary folder and pass both
 * paths to cgroup_cpu_limit, so the machine's own cgroups have no say. The last case asks the real
 * scheduler, in a child process.
 */
#include "platform/cpu/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace gudgeon {
namespace {

using testing_support::TempDir;
using testing_support::write_file;

TEST(CpuQuota, TheQuotaFilesReadAsCpusRoundedUp) {
  struct Case {
    const char* cpu_max;
    std::optional<unsigned> cpus;
  };
  // Quota over period, rounded up: 150000 / 100000 is 1.5 and reads as 2, 20000 / 100000 still
  // gives 1. Text that lacks two numbers gives no limit.
  const Case cases[] = {
      {"max 100000\n", std::nullopt}, {"150000 100000\n", 2u},     {"100000 100000", 1u},
      {"20000 100000\n", 1u},         {"800000 100000\n", 8u},     {"", std::nullopt},
      {"max\n", std::nullopt},        {"1x 100000", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cpus_of_cpu_max(c.cpu_max), c.cpus) << '"' << c.cpu_max << '"';
  EXPECT_EQ(cpus_of_cfs_quota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(cpus_of_cfs_quota("250000\n", "100000\n"), 3u);
  // A zero period means no limit, not a division by zero.
  EXPECT_EQ(cpus_of_cfs_quota("50000", "0"), std::nullopt);
}

// A /proc/self/cgroup and a cgroup mount of the test's own making.
class CgroupTree : public testing::Test {
 protected:
  CgroupFiles files() const { return {dir_.path() / "self", dir_.path() / "mount"}; }
  void file(const std::string& path, const std::string& text) {
    const std::filesystem::path at = dir_.path() / path;
    std::filesystem::create_directories(at.parent_path());
    write_file(at, text);
  }
  TempDir dir_;
};

TEST_F(CgroupTree, AParentsQuotaBindsItsChildren) {
  file("self", "0::/a/b\n");
  file("mount/a/b/cpu.max", "max 100000\n");
  // The process's own group is unlimited; 200000 / 100000 = 2 is found only by going up the path.
  file("mount/a/cpu.max", "200000 100000\n");
  file("mount/cpu.max", "max 100000\n");
  EXPECT_EQ(cgroup_cpu_limit(files()), 2u);
}

TEST_F(CgroupTree, TheSmallestQuotaOfEitherHierarchyCounts) {
  // v2 mounted beside v1 (at unified/), and the v1 cpu controller with its own quota.
  file("self", "5:memory:/m\n4:cpu,cpuacct:/c\n0::/x\n");
  // v2 allows 3 CPUs and v1 allows 1.5, rounded up to 2, so the v1 quota decides.
  file("mount/unified/x/cpu.max", "300000 100000\n");
  file("mount/cpu,cpuacct/c/cpu.cfs_quota_us", "150000\n");
  file("mount/cpu,cpuacct/c/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroup_cpu_limit(files()), 2u);
}

TEST_F(CgroupTree, NoQuotaAnywhereIsNoLimit) {
  file("self", "1:cpu:/\n0::/\n");
  file("mount/cpu/cpu.cfs_quota_us", "-1\n");
  file("mount/cpu/cpu.cfs_period_us", "100000\n");
  EXPECT_EQ(cgroup_cpu_limit(files()), std::nullopt);
  EXPECT_EQ(cgroup_cpu_limit({dir_.path() / "missing", dir_.path() / "mount"}), std::nullopt);
}

TEST(UsableCpus, AProcessBoundToOneCpuHasOne) {
  cpu_set_t mask;
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  int first = 0;
  while (!CPU_ISSET(first, &mask))
    ++first;
  // In a child, so that the binding holds nothing else.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // Exit code 3 tells a refused binding from a wrong count, which gives 1.
    if (sched_setaffinity(0, sizeof one, &one) != 0)
      _exit(3);
    _exit(usable_cpus() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "sched_setaffinity failed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace gudgeon
