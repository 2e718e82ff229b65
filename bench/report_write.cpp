// What the safe report costs: a report of 1,800,001 rows (steps of 0.0001 degrees) written
// over an existing TOLM.OUT through AtomicFile (temporary file, fsync, rename, folder fsync)
// and, side by side, the plain way (fopen "wb" over the old file, fwrite, fclose). Each
// way is timed with the formatting (the whole report write, as a run does it) and with
// the bytes already formatted (the file's share alone); plain with an fsync before the
// close shows how much of the difference is the sync. The ways take turns, each after a
// sync() so that none pays for the dirty pages of another, and every file written is
// compared with the formatted bytes.
//   report_write FOLDER [RUNS]: works in FOLDER/report-write, removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/file_sink.h"
#include "driver/program_state.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/report.h"
#include "platform/cpu/cpu_count.h"

namespace gudgeon {
namespace {

constexpr char target[] = "TOLM.OUT";
const Parameters parameters{2.4, 0.6, 0.0001};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }

 private:
  std::FILE* file_;
};

// Either the formatter or, for the file's share alone, the bytes it made earlier.
using Producer = std::function<bool(ByteSink&)>;

bool plain(const Producer& produce, bool sync_first) {
  std::FILE* file = std::fopen(target, "wb");
  if (file == nullptr)
    return false;
  FileSink sink(file);
  bool ok = produce(sink);
  if (sync_first)
    ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
  return std::fclose(file) == 0 && ok;
}

bool atomic(const Producer& produce) {
  int error_number = 0;
  const std::unique_ptr<AtomicFile> file = AtomicFile::open(target, error_number);
  if (!file)
    return false;
  AtomicFileSink sink(*file);
  return produce(sink) && file->commit();
}

std::string read_target() {
  std::ifstream in(target, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Way {
  const char* name;
  std::function<bool()> write;
  std::vector<double> ms{};
  bool identical = true;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int run(const std::filesystem::path& folder, int runs) {
  const std::filesystem::path work = folder / "report-write";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);

  std::ostringstream err;
  SweepState sweep;
  const SweepThreads threads{sweep_threads(usable_cpus())};
  StringSink formatted;
  if (!format_report(formatted, parameters, sweep, err, {}, threads)) {
    std::cerr << "report_write: the report could not be formatted\n";
    return 1;
  }
  const std::string& bytes = formatted.text;
  const Producer format = [&](ByteSink& sink) {
    return format_report(sink, parameters, sweep, err, {}, threads);
  };
  const Producer copy = [&](ByteSink& sink) {
    constexpr std::size_t block = 1 << 16;  // the formatter's block size
    for (std::size_t at = 0; at < bytes.size(); at += block) {
      if (!sink.write(std::string_view(bytes).substr(at, block)))
        return false;
    }
    return true;
  };

  std::array<Way, 5> ways{{
      {"report: plain (fopen wb, fwrite, fclose)", [&] { return plain(format, false); }},
      {"report: atomic (temporary, fsync, rename)", [&] { return atomic(format); }},
      {"bytes only: plain", [&] { return plain(copy, false); }},
      {"bytes only: atomic", [&] { return atomic(copy); }},
      {"bytes only: plain + fsync", [&] { return plain(copy, true); }},
  }};

  // Every way replaces an existing report, as a second run in the same folder does.
  if (!plain(copy, false)) {
    std::cerr << "report_write: cannot write " << (work / target).string() << '\n';
    return 1;
  }
  for (int i = 0; i < runs; ++i) {
    // Turns rotate, so that no way always follows the same other one.
    for (std::size_t k = 0; k < ways.size(); ++k) {
      Way& way = ways[(k + static_cast<std::size_t>(i)) % ways.size()];
      sync();
      const auto start = std::chrono::steady_clock::now();
      const bool ok = way.write();
      const auto end = std::chrono::steady_clock::now();
      if (!ok) {
        std::cerr << "report_write: " << way.name << ": the write failed\n";
        return 1;
      }
      way.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      way.identical = way.identical && read_target() == bytes;
    }
  }
  std::filesystem::current_path(folder);
  std::filesystem::remove_all(work);

  std::printf("%-44s %9s %9s %9s %s\n", "TOLM.OUT write, 1,800,001 rows", "median", "min", "max",
              "unit");
  for (const Way& way : ways) {
    std::printf("%-44s %9.1f %9.1f %9.1f ms%s\n", way.name, median(way.ms),
                *std::min_element(way.ms.begin(), way.ms.end()),
                *std::max_element(way.ms.begin(), way.ms.end()),
                way.identical ? "" : "  FILE DIFFERS FROM THE FORMATTED BYTES");
  }
  std::printf("report size: %zu bytes; every file byte-identical to the formatted report: %s\n",
              bytes.size(),
              std::all_of(ways.begin(), ways.end(), [](const Way& w) { return w.identical; })
                  ? "yes"
                  : "NO");
  const auto ratio = [&](std::size_t a, std::size_t b) {
    return median(ways[a].ms) / median(ways[b].ms);
  };
  std::printf("atomic / plain, whole report write:     %.2fx\n", ratio(1, 0));
  std::printf("atomic / plain, bytes only:             %.2fx\n", ratio(3, 2));
  std::printf("atomic / plain + fsync, bytes only:     %.2fx\n", ratio(3, 4));
  return std::all_of(ways.begin(), ways.end(), [](const Way& w) { return w.identical; }) ? 0 : 1;
}

}  // namespace
}  // namespace gudgeon

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: report_write FOLDER [RUNS]\n";
    return 2;
  }
  const int runs = argc == 3 ? std::atoi(argv[2]) : 7;
  if (runs < 1) {
    std::cerr << "report_write: RUNS must be a positive number\n";
    return 2;
  }
  return gudgeon::run(std::filesystem::absolute(argv[1]), runs);
}
