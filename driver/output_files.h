// The files a run writes besides the report: the CSV of the sweep and the PNG of a screen.
// Each goes through an atomic file, so it appears whole or not at all; a failure is said
// in one line on the error stream ("gudgeon: FILE: what: why") and returned, so that the
// run can end with exit code 1.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gudgeon {

// The screen as shown at one moment: taken before graphics mode is left, written later.
struct ScreenCopy {
  std::vector<std::uint8_t> pixels;                // 640 x 480 palette indices
  std::array<std::uint32_t, 16> palette_values{};  // 0x00BBGGRR, 6-bit components
};

// The installed machine's framebuffer and palette now.
[[nodiscard]] ScreenCopy copy_screen();

// The sweep of the program state's parameters; with `rpm`, velocity and acceleration.
[[nodiscard]] bool write_csv_file(const std::string& name, std::optional<double> rpm,
                                  std::ostream& err);

[[nodiscard]] bool write_png_file(const std::string& name, const ScreenCopy& screen,
                                  std::ostream& err);

}  // namespace gudgeon
