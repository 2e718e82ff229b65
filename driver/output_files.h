// The files a run writes besides the report: the CSV of the sweep and the PNG of a screen.
// Each goes through an atomic file, so it appears whole or not at all; a failure is said
// in one line on the error stream ("gudgeon: FILE: what: why") and returned, so that the
// run can end with exit code 1.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/file_sink.h"
#include "kinematics/csv.h"

namespace gudgeon {

// The screen as shown at one moment: taken before graphics mode is left, written later.
struct ScreenCopy {
  std::vector<std::uint8_t> pixels;                // 640 x 480 palette indices
  std::array<std::uint32_t, 16> palette_values{};  // 0x00BBGGRR, 6-bit components
};

// The installed machine's framebuffer and palette now.
[[nodiscard]] ScreenCopy copy_screen();

// The sweep of the program state's parameters; with `rpm`, velocity and acceleration.
// The sweep is the CSV's alone, on `threads`.
[[nodiscard]] bool write_csv_file(const std::string& name, std::optional<double> rpm,
                                  std::ostream& err, const SweepThreads& threads = {});

// The same CSV file as one consumer of a sweep that other files share: created when made,
// its rows written as the sweep hands them over, and what write_csv_file would say said
// by say_opening() and finish(), at the file's turn.
class CsvFileRun {
 public:
  CsvFileRun(const std::string& name, std::optional<double> rpm);
  ~CsvFileRun();
  CsvFileRun(const CsvFileRun&) = delete;
  CsvFileRun& operator=(const CsvFileRun&) = delete;

  // The leftovers removed, the failure to create the file, or the note that it is written
  // in place; nothing otherwise.
  void say_opening(std::ostream& err) const;
  // The consumer of the sweep's rows; null when the file could not be created.
  [[nodiscard]] SweepConsumer* rows() { return rows_.get(); }
  // After the sweep: commits, or discards and says why.
  [[nodiscard]] bool finish(std::ostream& err);

 private:
  std::string name_;
  FileProblem open_problem_;
  std::vector<std::string> removed_;
  std::unique_ptr<AtomicFile> file_;
  std::unique_ptr<AtomicFileSink> sink_;
  std::unique_ptr<CsvRows> rows_;
};

[[nodiscard]] bool write_png_file(const std::string& name, const ScreenCopy& screen,
                                  std::ostream& err);

}  // namespace gudgeon
