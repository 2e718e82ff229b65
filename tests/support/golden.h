// Golden screens: a framebuffer is compared pixel by pixel (indices and palette) with a
// committed indexed PNG under tests/golden. A mismatch writes the actual screen and a diff
// (differing pixels in colour 15) into the build directory. Goldens change only when the
// tests run with GUDGEON_UPDATE_GOLDENS=1 (make goldens).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "platform/vga/vga.h"

namespace gudgeon::testing_support {

inline testing::AssertionResult matches_golden(const Vga& vga, const std::string& name) {
  const std::filesystem::path golden =
      std::filesystem::path(GUDGEON_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
  if (const char* update = std::getenv("GUDGEON_UPDATE_GOLDENS"); update && *update == '1') {
    if (write_png(golden, vga) != PngStatus::ok) {
      return testing::AssertionFailure() << "cannot write " << golden;
    }
    return testing::AssertionSuccess() << "updated " << golden;
  }
  const PngRead read = read_png(golden);
  if (read.status != PngStatus::ok || read.image.kind != PngKind::indexed) {
    return testing::AssertionFailure()
           << "no indexed golden at " << golden << " (make goldens writes it)";
  }
  const PngImage& expected = read.image;
  std::vector<Rgb8> palette;
  for (const std::uint32_t colour : vga.palette())
    palette.push_back(widen_colour(colour));

  long differing = 0;
  std::vector<std::uint8_t> diff(vga.pixels().size(), 0);
  if (expected.width == graphics_width_px && expected.height == graphics_height_px) {
    for (std::size_t i = 0; i < diff.size(); ++i) {
      if (expected.indices[i] != vga.pixels()[i]) {
        diff[i] = 15;
        ++differing;
      }
    }
  } else {
    differing = -1;
  }
  const bool palette_differs =
      expected.palette.size() < palette.size() ||
      !std::equal(palette.begin(), palette.end(), expected.palette.begin());
  if (differing == 0 && !palette_differs)
    return testing::AssertionSuccess();

  const std::filesystem::path out = std::filesystem::path(GUDGEON_BINARY_DIR) / "golden-failures";
  std::filesystem::create_directories(out);
  (void)write_png(out / (name + ".actual.png"), vga);
  (void)write_indexed_png(out / (name + ".diff.png"), graphics_width_px, graphics_height_px, diff,
                          palette);
  return testing::AssertionFailure()
         << name << ": " << differing << " pixels differ"
         << (palette_differs ? ", palette differs" : "") << "; actual and diff in " << out;
}

}  // namespace gudgeon::testing_support
