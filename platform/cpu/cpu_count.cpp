/*
 * Takes the CPU count from the scheduler's affinity mask and lowers it to the tightest CPU-time
 * quota found in the cgroup files. The process's cgroup lines are split into hierarchies, each
 * cgroup path is walked up to its mount, and the quota in each folder becomes a rounded-up CPU
 * count. An empty optional means "no limit known" throughout, so unreadable or absent files drop
 * out of the minimum instead of counting as zero.
 */
#include "platform/cpu/cpu_count.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace gudgeon {
namespace {

// Trailing newlines and spaces go first because the kernel's files end in a newline. The number
// must then fill the rest, so "max" and "12x" both give nullopt, while "-1" parses and is left for
// cpus_of_quota to turn down.
std::optional<std::int64_t> integer(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.remove_suffix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<unsigned> cpus_of_quota(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0)
    return std::nullopt;
  // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2. The clamp on the next line runs in 64
  // bits, so a huge quota cannot wrap when narrowed to unsigned.
  const std::int64_t cpus = (quota + period - 1) / period;
  return static_cast<unsigned>(std::clamp<std::int64_t>(cpus, 1, 1 << 20));
}

std::optional<std::string> file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An empty side gives way to the other; comparing the optionals directly would rank empty below
// every number and lose the real limit.
std::optional<unsigned> smaller(std::optional<unsigned> a, std::optional<unsigned> b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return std::min(*a, *b);
}

// The quota of one cgroup folder, v2 or v1, whichever files it has.
std::optional<unsigned> folder_limit(const std::filesystem::path& folder) {
  // A readable cpu.max settles the folder even when it says "max"; the v1 files are then not
  // consulted.
  if (const auto cpu_max = file_text(folder / "cpu.max"))
    return cpus_of_cpu_max(*cpu_max);
  const auto quota = file_text(folder / "cpu.cfs_quota_us");
  const auto period = file_text(folder / "cpu.cfs_period_us");
  if (quota && period)
    return cpus_of_cfs_quota(*quota, *period);
  return std::nullopt;
}

// A cgroup's folder under each mount that may hold it, and its ancestors up to the mount:
// a parent's quota binds its children too.
std::optional<unsigned> hierarchy_limit(const std::vector<std::filesystem::path>& mounts,
                                        std::string_view cgroup) {
  std::optional<unsigned> limit;
  const std::filesystem::path relative = std::filesystem::path(cgroup).relative_path();
  for (const std::filesystem::path& mount : mounts) {
    std::error_code error;
    if (!std::filesystem::is_directory(mount, error))
      continue;
    // For "a/b" this visits a/b, a and then the empty path, which is the mount itself. The test
    // for empty comes after the lookup so that the mount is read too.
    for (std::filesystem::path at = relative;; at = at.parent_path()) {
      limit = smaller(limit, folder_limit(mount / at));
      if (at.empty())
        break;
    }
  }
  return limit;
}

}  // namespace

std::optional<unsigned> cpus_of_cpu_max(std::string_view cpu_max) {
  const std::size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos)
    return std::nullopt;
  const auto quota = integer(cpu_max.substr(0, space));  // "max" reads as none
  const auto period = integer(cpu_max.substr(space + 1));
  if (!quota || !period)
    return std::nullopt;
  return cpus_of_quota(*quota, *period);
}

std::optional<unsigned> cpus_of_cfs_quota(std::string_view quota_us, std::string_view period_us) {
  const auto quota = integer(quota_us);
  const auto period = integer(period_us);
  if (!quota || !period)
    return std::nullopt;
  return cpus_of_quota(*quota, *period);
}

std::optional<unsigned> cgroup_cpu_limit(const CgroupFiles& files) {
  std::ifstream self(files.self_cgroup);
  std::optional<unsigned> limit;
  // Lines "ID:CONTROLLERS:PATH": "0::PATH" is the v2 hierarchy, a line naming "cpu" among
  // its controllers the v1 one. v2 is mounted at the root or, beside v1, at unified/.
  for (std::string line; std::getline(self, line);) {
    const std::size_t first = line.find(':');
    // In "4:cpu,cpuacct:/a" the colons are at 1 and 13, leaving "cpu,cpuacct" and "/a". Later
    // colons stay part of the path.
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos)
      continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = std::string_view(line).substr(second + 1);
    if (line.substr(0, first) == "0" && controllers.empty()) {
      limit =
          smaller(limit, hierarchy_limit({files.mount_root, files.mount_root / "unified"}, path));
      continue;
    }
    std::istringstream names(controllers);
    for (std::string name; std::getline(names, name, ',');) {
      // Whole names are compared, so "cpuset" or "cpuacct" alone does not match.
      if (name == "cpu") {
        limit = smaller(
            limit,
            hierarchy_limit({files.mount_root / controllers, files.mount_root / "cpu"}, path));
        break;
      }
    }
  }
  return limit;
}

unsigned usable_cpus() {
#if defined(__EMSCRIPTEN__)
  return 1;
#else
  unsigned cpus = 0;
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0)
    cpus = static_cast<unsigned>(CPU_COUNT(&mask));
  if (cpus == 0)  // more CPUs than the mask holds, or no answer
    cpus = std::thread::hardware_concurrency();
  if (const auto limit = cgroup_cpu_limit())
    cpus = std::min(cpus, *limit);
  // hardware_concurrency() may return 0 when it cannot tell, hence the floor.
  return std::max(cpus, 1u);
#endif
}

}  // namespace gudgeon
