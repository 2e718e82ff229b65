// How many CPUs this process may run on: the CPUs of its affinity mask (taskset, a
// container's cpuset), and fewer where its cgroup caps the CPU time it may use (cgroup v2
// cpu.max, v1 cpu.cfs_quota_us), never fewer than 1. A build without threads says 1.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace gudgeon {

[[nodiscard]] unsigned usable_cpus();

// Where the cgroup limits are read; tests point these into a folder of their own.
struct CgroupFiles {
  std::filesystem::path self_cgroup = "/proc/self/cgroup";
  std::filesystem::path mount_root = "/sys/fs/cgroup";
};

// The CPUs that the CPU-time quotas of this process's cgroup and its ancestors allow,
// rounded up (a quota of 1.5 CPUs lets two threads share the time); nullopt where none is set.
[[nodiscard]] std::optional<unsigned> cgroup_cpu_limit(const CgroupFiles& files = {});

// One quota as the files give it: cpu.max ("150000 100000", or "max 100000"), or
// cfs_quota_us and cfs_period_us ("-1" for none); nullopt for no quota or unreadable text.
[[nodiscard]] std::optional<unsigned> cpus_of_cpu_max(std::string_view cpu_max);
[[nodiscard]] std::optional<unsigned> cpus_of_cfs_quota(std::string_view quota_us,
                                                        std::string_view period_us);

}  // namespace gudgeon
