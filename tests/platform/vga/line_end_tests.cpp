// The line ends of the world window against the window's formula divided out and rounded
// by pixel_math, and the runs against the map: the map mostly avoids the division, so a
// difference would move a curve's pixel or skip a segment the screen needed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/vga/pixel_math.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct WindowCase {
  const char* name;
  bool set = true;  // false: the pixel grid before any window
  WindowOrientation orientation = WindowOrientation::y_up;
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;
};

// The plot's own window, the pixel grid, a window far from zero (world values coarse next
// to a pixel), extents whose reciprocals overflow, and extents near the double range.
const WindowCase window_cases[] = {
    {"the plot's", true, WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6},
    {"the pixel grid", false, WindowOrientation::y_down, 0.0, 0.0, 639.0, 479.0},
    {"y down, offset", true, WindowOrientation::y_down, -3.25, 1000.0, 7.5, 1000.125},
    {"far from zero", true, WindowOrientation::y_up, 1e15, -1e-9, 1e15 + 1024.0, 1e-9},
    {"subnormal extents", true, WindowOrientation::y_up, 0.0, 0.0, 1e-310, 1e-321},
    {"huge extents", true, WindowOrientation::y_down, -8e307, -8e307, 8e307, 8e307},
};

Vga with_window(const WindowCase& c) {
  Vga vga;
  if (c.set) {
    EXPECT_TRUE(vga.set_window(c.orientation, c.x1, c.y1, c.x2, c.y2)) << c.name;
  }
  return vga;
}

enum class Along { columns, rows };

// The world value near pixel-space value `p` on one axis (not exact: probes walk from it).
double world_at(const WindowCase& c, Along along, double p) {
  if (along == Along::columns)
    return c.x1 + p * (c.x2 - c.x1) / 639.0;
  return c.orientation == WindowOrientation::y_up ? c.y2 - p * (c.y2 - c.y1) / 479.0
                                                  : c.y1 + p * (c.y2 - c.y1) / 479.0;
}

// Values around the pixels' edges, a few units in the last place either side of each (where
// the quotient and its reciprocal's product can round apart), across the screen and at the
// ends of the 16-bit range, with the values no pixel stands for.
std::vector<double> edge_probes(const WindowCase& c, Along along) {
  std::vector<double> probes = {nan,
                                inf,
                                -inf,
                                0.0,
                                -0.0,
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  for (const double edge : {-3.5, -0.5, 0.5, 1.5, 2.5, 100.5, 319.5, 478.5, 638.5, 639.5, 32766.5,
                            32767.5, -32767.5, -32768.5, 40000.5}) {
    double v = world_at(c, along, edge);
    for (int i = 0; i < 6; ++i)
      v = std::nextafter(v, -inf);
    for (int i = 0; i < 13; ++i, v = std::nextafter(v, inf))
      probes.push_back(v);
  }
  return probes;
}

// The formula as the window states it: NaN draws nothing, a value that rounds outside the
// 16-bit range is cut, every other one is rounded half away from zero.
LineEndPixel formula_end(const WindowCase& c, double x, double y) {
  const double column = (x - c.x1) * 639.0 / (c.x2 - c.x1);
  const double row = c.orientation == WindowOrientation::y_up ? (c.y2 - y) * 479.0 / (c.y2 - c.y1)
                                                              : (y - c.y1) * 479.0 / (c.y2 - c.y1);
  if (std::isnan(column) || std::isnan(row))
    return LineEndPixel{};
  if (!rounds_into_int16(column) || !rounds_into_int16(row))
    return LineEndPixel{LineEnd::clipped, PixelPoint{}};
  return LineEndPixel{LineEnd::exact,
                      PixelPoint{saturate_to_int16(column), saturate_to_int16(row)}};
}

void expect_same_end(const WindowCase& c, const Vga& vga, const LineEndMap& map, double x,
                     double y) {
  const LineEndPixel got = map(x, y);
  const LineEndPixel want = formula_end(c, x, y);
  EXPECT_EQ(vga.line_end_w(x, y).end, got.end) << c.name << " at " << x << ", " << y;
  EXPECT_EQ(got.end, want.end) << c.name << " at " << x << ", " << y;
  EXPECT_EQ(got.pixel, want.pixel) << c.name << " at " << x << ", " << y;
}

TEST(LineEndMap, GivesTheFormulasEndsAtThePixelEdgesAndForValuesNoPixelStandsFor) {
  for (const WindowCase& c : window_cases) {
    const Vga vga = with_window(c);
    const LineEndMap map = vga.line_end_map();
    const std::vector<double> xs = edge_probes(c, Along::columns);
    const std::vector<double> ys = edge_probes(c, Along::rows);
    for (const double x : xs) {
      for (const double y : ys) {
        expect_same_end(c, vga, map, x, y);
      }
    }
  }
}

TEST(LineEndMap, GivesTheFormulasEndsForRandomValuesOfEveryScale) {
  const std::uint64_t seed = 20261225;
  std::mt19937_64 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::uniform_real_distribution<double> on_screen(-40.0, 680.0);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (const WindowCase& c : window_cases) {
    const Vga vga = with_window(c);
    const LineEndMap map = vga.line_end_map();
    for (int i = 0; i < 20000; ++i) {
      // Mostly on and near the screen; every eighth any bit pattern at all.
      const double x = i % 8 == 7 ? std::bit_cast<double>(bits(random))
                                  : world_at(c, Along::columns, on_screen(random));
      const double y = i % 8 == 3 ? std::bit_cast<double>(bits(random))
                                  : world_at(c, Along::rows, on_screen(random) * 0.75);
      expect_same_end(c, vga, map, x, y);
      if (testing::Test::HasFailure())
        return;
    }
  }
}

// A run keeps the last pixel's span, so a wrong span shows as a value given the pixel it
// left (or one it never reached), whichever way the values go.
TEST(LineEndRun, FollowsItsAxisOverRampsEdgesJumpsAndGaps) {
  const std::uint64_t seed = 77;
  std::mt19937_64 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::uniform_real_distribution<double> near_screen(-50.0, 700.0);
  for (const WindowCase& c : window_cases) {
    const Vga vga = with_window(c);
    const LineEndMap map = vga.line_end_map();
    for (const Along along : {Along::columns, Along::rows}) {
      std::vector<double> values;
      // Fine ramps up and down across some 50 pixels, and over each end of the 16-bit range.
      for (int i = -3000; i <= 45000; ++i)
        values.push_back(world_at(c, along, i / 997.0));
      for (int i = 45000; i >= -3000; --i)
        values.push_back(world_at(c, along, i / 997.0));
      for (int i = 0; i <= 20000; ++i)
        values.push_back(world_at(c, along, 32760.0 + i / 1000.0));
      for (int i = 0; i <= 20000; ++i)
        values.push_back(world_at(c, along, -32760.0 - i / 1000.0));
      // Unit by unit across the edges, and back.
      const std::vector<double> edges = edge_probes(c, along);
      values.insert(values.end(), edges.begin(), edges.end());
      values.insert(values.end(), edges.rbegin(), edges.rend());
      // Jumps, with NaN and the infinities between runs.
      for (int i = 0; i < 20000; ++i) {
        const double gaps[] = {nan, inf, -inf};
        values.push_back(i % 11 == 10 ? gaps[i % 3] : world_at(c, along, near_screen(random)));
      }

      LineEndRun run = along == Along::columns ? map.column_run() : map.row_run();
      for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const AxisEnd want = along == Along::columns ? map.column(v) : map.row(v);
        const AxisEnd got = run.end(v);
        ASSERT_EQ(got.end, want.end) << c.name << " value " << i << ": " << v;
        ASSERT_EQ(got.pixel, want.pixel) << c.name << " value " << i << ": " << v;
      }
    }
  }
}

}  // namespace
}  // namespace gudgeon
