/*
 * Checks the arithmetic that fits a 640 by 480 picture into a window's surface, without opening a
 * window. layout_window turns surface and window sizes into a whole scale and the picture's
 * offsets, and the tests hand that layout to the functions that build rectangles or map points
 * between window units and picture pixels. Some tests compare table rows with literal results,
 * while the coverage and round-trip tests count violations over whole surfaces and expect none.
 * The first window's scale and the fixed-point sampling take no layout and are checked on their
 * own.
 */
#include "platform/present/sdl/window_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace gudgeon {
namespace {

// The surface is measured in device pixels and the window in its own units, so surface_w /
// window_w is the HiDPI ratio, such as 1920 / 1280 = 1.5.
struct SurfaceCase {
  const char* name;
  int surface_w;
  int surface_h;
  int window_w;
  int window_h;
};

// Exact fits, letterboxes both ways, an odd margin, HiDPI at whole and fractional ratios.
const SurfaceCase surfaces[] = {
    {"1x", 640, 480, 640, 480},
    {"2x", 1280, 960, 1280, 960},
    {"2x with bars on all sides", 1400, 1000, 1400, 1000},
    {"3x with odd margins", 2001, 1501, 2001, 1501},
    {"pillar-boxed", 1919, 960, 1919, 960},
    {"HiDPI 2, 1x window", 1280, 960, 640, 480},
    {"HiDPI 2, 2x window", 2560, 1920, 1280, 960},
    {"HiDPI 1.5, 2x window", 1920, 1440, 1280, 960},
};

TEST(WindowLayout, TheFirstWindowIsTwiceTheScreenOnlyWhereTheUsableAreaHoldsIt) {
  struct Case {
    int usable_w;
    int usable_h;
    int scale;
  };
  // Scale 2 needs 1280 by 960 in both directions: one unit less in either, 1279 or 959, gives 1.
  // An area of 0 by 0 still gives 1, never 0.
  const Case cases[] = {{1280, 1024, 2}, {1280, 960, 2}, {3840, 2160, 2}, {1279, 1024, 1},
                        {1920, 959, 1},  {800, 600, 1},  {0, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(initial_window_scale(c.usable_w, c.usable_h), c.scale)
        << c.usable_w << "x" << c.usable_h;
  }
}

TEST(WindowLayout, TakesTheLargestWholeScaleThatFitsAndCentresTheImage) {
  struct Case {
    int surface_w;
    int surface_h;
    int scale;
    int offset_x;
    int offset_y;
  };
  // For 1400 by 1000 the scale is min(1400 / 640, 1000 / 480) in whole numbers, so 2, and the
  // offsets are (1400 - 1280) / 2 = 60 and (1000 - 960) / 2 = 20. An odd remainder is cut towards
  // zero: 639 / 2 gives 319, and -1 / 2 gives 0 for the height of 479.
  const Case cases[] = {
      {640, 480, 1, 0, 0},       {1280, 960, 2, 0, 0},    {1400, 1000, 2, 60, 20},
      {1919, 1440, 2, 319, 240}, {2001, 1501, 3, 40, 30}, {1280, 479, 1, 320, 0},
      {600, 400, 1, -20, -40},  // smaller than the screen: still 1x, cut evenly
      {0, 0, 1, -320, -240},    // a minimised window
  };
  for (const Case& c : cases) {
    const WindowLayout layout = layout_window(c.surface_w, c.surface_h, c.surface_w, c.surface_h);
    EXPECT_EQ(layout.scale, c.scale) << c.surface_w << "x" << c.surface_h;
    EXPECT_EQ(layout.offset_x_px, c.offset_x) << c.surface_w << "x" << c.surface_h;
    EXPECT_EQ(layout.offset_y_px, c.offset_y) << c.surface_w << "x" << c.surface_h;
  }
  // HiDPI: the scale counts device pixels, whatever the window's own units.
  EXPECT_EQ(layout_window(2560, 1920, 1280, 960).scale, 4);
}

TEST(WindowLayout, BarsAndImageCoverEverySurfacePixelExactlyOnce) {
  struct Case {
    int surface_w;
    int surface_h;
    std::size_t bars;
  };
  // Bars are expected only on sides with a margin, so an exact fit has none, and neither has 600
  // by 400, where the image overhangs the surface.
  const Case cases[] = {{640, 480, 0},   {1280, 960, 0},  {1400, 960, 2},
                        {1280, 1000, 2}, {1401, 1001, 4}, {600, 400, 0}};
  for (const Case& c : cases) {
    // The window size can be 0 by 0 because bars and image are compared in surface pixels alone.
    const WindowLayout layout = layout_window(c.surface_w, c.surface_h, 0, 0);
    std::vector<SurfaceRect> parts = letterbox_bars(layout);
    EXPECT_EQ(parts.size(), c.bars) << c.surface_w << "x" << c.surface_h;
    parts.push_back(image_rect(layout));
    // One counter per surface pixel: 0 at the end means a gap, 2 or more an overlap.
    std::vector<int> covered(static_cast<std::size_t>(c.surface_w * c.surface_h), 0);
    for (const SurfaceRect& r : parts) {
      // The clamping is needed because the image may start off the surface, at (-20, -40) for 600
      // by 400, which would index before the counters.
      for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, c.surface_h); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, c.surface_w); ++x)
          ++covered[static_cast<std::size_t>(y * c.surface_w + x)];
    }
    std::size_t wrong = 0;
    for (int count : covered)
      wrong += count != 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << c.surface_w << "x" << c.surface_h;
  }
}

TEST(WindowLayout, EveryPixelCentreMapsBackToItsPixel) {
  for (const SurfaceCase& c : surfaces) {
    const WindowLayout layout = layout_window(c.surface_w, c.surface_h, c.window_w, c.window_h);
    int mismatches = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const WindowPoint at = to_window(layout, x, y);
        const FramebufferPixel back = to_framebuffer(layout, at.x, at.y);
        // The increment runs only for a differing pixel, so every mismatch is counted but just the
        // first three of a case are printed.
        if (back != FramebufferPixel{x, y} && ++mismatches <= 3)
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " -> " << at.x << "," << at.y
                        << " -> " << back.x << "," << back.y;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
  }
}

TEST(WindowLayout, PointerPositionsRoundDownAndOverTheBarsLieOffTheScreen) {
  struct Case {
    const char* name;
    WindowLayout layout;
    WindowPoint window;
    FramebufferPixel pixel;
  };
  const WindowLayout plain_2x = layout_window(1280, 960, 1280, 960);
  const WindowLayout boxed_2x = layout_window(1400, 1000, 1400, 1000);  // image at (60, 20)
  const WindowLayout hidpi_4x = layout_window(2560, 1920, 1280, 960);
  // The division has to round down, not towards zero: in the boxed layout x = 59 lies 1 left of
  // the image, and -1 / 2 must give -1, as 0 would hit the first image column. Results are not
  // clamped, so (1399, 999) gives (1339 / 2, 979 / 2) = (669, 489).
  const Case cases[] = {
      {"2x: the centre of a pixel", plain_2x, {801, 601}, {400, 300}},
      {"2x: the top-left corner of a pixel", plain_2x, {800, 600}, {400, 300}},
      {"2x: last pixel", plain_2x, {1279, 959}, {639, 479}},
      {"boxed: first image pixel", boxed_2x, {60, 20}, {0, 0}},
      {"boxed: second half of it", boxed_2x, {61, 21}, {0, 0}},
      {"boxed: next pixel", boxed_2x, {62, 22}, {1, 1}},
      {"boxed: just left of and above the image", boxed_2x, {59, 19}, {-1, -1}},
      {"boxed: window corner", boxed_2x, {0, 0}, {-30, -10}},
      {"boxed: just past the image", boxed_2x, {1340, 980}, {640, 480}},
      {"boxed: far corner", boxed_2x, {1399, 999}, {669, 489}},
      {"HiDPI: one window unit is two device pixels", hidpi_4x, {1, 1}, {0, 0}},
      {"HiDPI: next pixel", hidpi_4x, {2, 3}, {1, 1}},
      {"HiDPI: last pixel", hidpi_4x, {1279, 959}, {639, 479}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_framebuffer(c.layout, c.window.x, c.window.y), c.pixel) << c.name;
  }
}

// The server shows window column x of the image as image column (start + x * step) >> 16;
// every column of every scale a screen can hold must land on its own pixel, also with the
// start a unit or two off, as a server's rounding may put it.
TEST(WindowLayout, TheServersNearestPixelSamplingGivesEveryPixelAWholeBlockAtEveryUsableScale) {
  for (int scale = 1; scale <= 20; ++scale) {
    const std::optional<FixedPointSampling> sampling = nearest_pixel_sampling(scale);
    ASSERT_TRUE(sampling.has_value()) << "scale " << scale;
    int wrong = 0;
    for (std::int64_t x = 0; x < 640 * scale; ++x) {
      for (std::int64_t off = -2; off <= 2; ++off) {
        // At scale 2, with step 32768 and start 16383, columns 0, 1 and 2 give 16383, 49151 and
        // 81919, which shift down to 0, 0 and 1, the same as x / 2.
        const std::int64_t column = (sampling->start + off + x * sampling->step) >> 16;
        wrong += column != x / scale ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << scale << ", step " << sampling->step << ", start "
                        << sampling->start;
  }
}

TEST(WindowLayout, ThereIsNoSamplingWhereNoStartServesTheWholeImage) {
  // At 21 the rounded step's error across the image's 13,440 columns is more than the
  // room any start has.
  EXPECT_EQ(nearest_pixel_sampling(21), std::nullopt);
  // A scale of 0 would ask for a step of 65536 / 0, so it has no sampling either.
  EXPECT_EQ(nearest_pixel_sampling(0), std::nullopt);
  // Powers of two are exact: the start is the middle of a whole image pixel.
  EXPECT_EQ(nearest_pixel_sampling(2), (FixedPointSampling{32768, 16383}));
}

}  // namespace
}  // namespace gudgeon
