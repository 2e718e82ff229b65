/*
 * Checks the mapping between world coordinates and the pixel grid in both directions, and then the
 * rounding and clipping helpers on their own. The window tests put a window on a Vga, ask
 * view_coordinates for the pixel of a world point or window_coordinates for the world point of a
 * pixel, and compare with values worked out by hand. The line-end test takes saturate_to_int16 and
 * rounds_into_int16 as its reference, so the PixelMath tests further down are what pins those two
 * to fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vga/pixel_math.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The program's window for its default mechanism: x -20..190, y -0.15..3.6, y up.
Vga plot_window() {
  Vga vga;
  // ASSERT_TRUE holds a bare return and cannot stand in a function that returns a Vga, so a
  // refused window is reported here and the calling test still runs on.
  EXPECT_TRUE(vga.set_window(WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6));
  return vga;
}

TEST(VgaWindow, BeforeAnyWindowWorldIsThePixelGrid) {
  const Vga vga;
  // Without a window the scale is one world unit per pixel with y running down, so 456 stays row
  // 456 instead of being mirrored to 479 - 456 = 23.
  EXPECT_EQ(vga.view_coordinates(123.0, 456.0), (PixelPoint{123, 456}));
  EXPECT_EQ(vga.view_coordinates(639.0, 0.0), (PixelPoint{639, 0}));
  const WorldPoint w = vga.window_coordinates(639, 479);
  EXPECT_EQ(w.x, 639.0);
  EXPECT_EQ(w.y, 479.0);
}

TEST(VgaWindow, PixelZeroGivesTheLeftAndTopCornerExactly) {
  const Vga vga = plot_window();
  const WorldPoint top_left = vga.window_coordinates(0, 0);
  // The corner at pixel 0 is compared bit for bit, while the opposite corner is allowed rounding
  // error.
  EXPECT_EQ(top_left.x, -20.0);
  EXPECT_EQ(top_left.y, 3.6);
  const WorldPoint bottom_right = vga.window_coordinates(639, 479);
  EXPECT_DOUBLE_EQ(bottom_right.x, 190.0);
  // One unit in the last place of 3.6 is about 4.4e-16, more than the four units of 0.15 (about
  // 1.1e-16) that EXPECT_DOUBLE_EQ would allow, hence an absolute bound.
  EXPECT_NEAR(bottom_right.y, -0.15, 1e-15);
}

TEST(VgaWindow, WorldPointsRoundToTheNearestPixel) {
  const Vga vga = plot_window();
  // The column is (x + 20) * 639 / 210 and the row (3.6 - y) * 479 / 3.75. For 32.5, 3.35 that is
  // 52.5 * 639 / 210 = 159.75 and 0.25 * 479 / 3.75 = 31.93, which round to 160 and 32.
  const struct {
    double x, y;
    PixelPoint expected;
  } cases[] = {
      {-20.0, 3.6, {0, 479 - 479}}, {190.0, -0.15, {639, 479}},
      {32.5, 3.35, {160, 32}},  // the menu corner: 159.75 and 31.93
      {0.0, 0.0, {61, 460}},    // 60.86 and 459.84
      {180.0, 3.0, {609, 77}},  // 608.57 and 76.64
  };
  for (const auto& c : cases)
    EXPECT_EQ(vga.view_coordinates(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(VgaWindow, EveryPixelSurvivesTheRoundTrip) {
  // The tiny window leaves about 1.6e-12 between columns, still thousands of times the spacing of
  // doubles near 1. The huge one is 2e300 wide, so even multiplied by 639 it stays within a
  // double.
  const struct {
    const char* name;
    WindowOrientation orientation;
    double x1, y1, x2, y2;
  } windows[] = {
      {"plot", WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6},
      {"y down", WindowOrientation::y_down, -1.0, -1.0, 1.0, 1.0},
      {"tiny", WindowOrientation::y_up, 1.0, 1.0, 1.0 + 1e-9, 1.0 + 1e-9},
      {"huge", WindowOrientation::y_up, -1e300, -1e300, 1e300, 1e300},
  };
  for (const auto& w : windows) {
    Vga vga;
    ASSERT_TRUE(vga.set_window(w.orientation, w.x1, w.y1, w.x2, w.y2)) << w.name;
    for (std::int16_t column = 0; column < graphics_width_px; ++column) {
      // Rows are sampled at 0, 7, 14 and so on, while each column is visited. The bottom row, 479,
      // is not a multiple of 7 and is covered by the corner tests.
      for (std::int16_t row = 0; row < graphics_height_px; row += 7) {
        const WorldPoint p = vga.window_coordinates(column, row);
        ASSERT_EQ(vga.view_coordinates(p.x, p.y), (PixelPoint{column, row}))
            << w.name << " at " << column << ", " << row;
      }
    }
  }
}

TEST(VgaWindow, CornersMayComeInAnyOrder) {
  Vga vga;
  // Both axes are given high end first. The result has to equal plot_window, because the
  // orientation and not the order of the arguments decides which y is on top.
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, 190.0, 3.6, -20.0, -0.15));
  EXPECT_EQ(vga.window_coordinates(0, 0).x, -20.0);
  EXPECT_EQ(vga.window_coordinates(0, 0).y, 3.6);
  EXPECT_EQ(vga.view_coordinates(32.5, 3.35), (PixelPoint{160, 32}));
}

TEST(VgaWindow, YDownPutsTheLowerYOnTheTopRow) {
  Vga vga;
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_down, 0.0, 10.0, 639.0, 20.0));
  EXPECT_EQ(vga.window_coordinates(0, 0).y, 10.0);
  EXPECT_EQ(vga.view_coordinates(0.0, 10.0), (PixelPoint{0, 0}));
  EXPECT_EQ(vga.view_coordinates(639.0, 20.0), (PixelPoint{639, 479}));
}

TEST(VgaWindow, WindowsWithoutAnExtentAreRefusedAndTheOldOneStays) {
  // Finite, distinct corners are not enough: from -1e308 to 1e308 the width is 2e308, which
  // overflows to infinity.
  const struct {
    const char* name;
    double x1, y1, x2, y2;
  } refused[] = {
      {"equal x", 5.0, 0.0, 5.0, 1.0},
      {"equal y", 0.0, 2.0, 1.0, 2.0},
      {"NaN x1", nan, 0.0, 1.0, 1.0},
      {"NaN y1", 0.0, nan, 1.0, 1.0},
      {"NaN x2", 0.0, 0.0, nan, 1.0},
      {"NaN y2", 0.0, 0.0, 1.0, nan},
      {"infinite x", -inf, 0.0, 1.0, 1.0},
      {"infinite y", 0.0, 0.0, 1.0, inf},
      {"width beyond double", -1e308, 0.0, 1e308, 1.0},
  };
  for (const auto& r : refused) {
    Vga vga = plot_window();
    // The refused call also asks for y_down, so a call that changed just the orientation would be
    // noticed: 3.35 would then land on row 3.5 * 479 / 3.75, about 447, and not on 32.
    EXPECT_FALSE(vga.set_window(WindowOrientation::y_down, r.x1, r.y1, r.x2, r.y2)) << r.name;
    EXPECT_EQ(vga.view_coordinates(32.5, 3.35), (PixelPoint{160, 32})) << r.name;
  }
}

TEST(VgaWindow, AnyWorldPointMapsWithoutOverflow) {
  const Vga vga = plot_window();
  constexpr std::int16_t lowest = std::numeric_limits<std::int16_t>::min();
  constexpr std::int16_t highest = std::numeric_limits<std::int16_t>::max();
  // The axes are independent: a NaN in x gives the lowest column and leaves the row at 460. Since
  // y points up, a huge y saturates to the lowest row and a hugely negative one to the highest.
  const struct {
    double x, y;
    PixelPoint expected;
  } cases[] = {
      {nan, 0.0, {lowest, 460}},
      {0.0, nan, {61, lowest}},
      {inf, inf, {highest, lowest}},
      {-inf, -inf, {lowest, highest}},
      {1e300, -1e300, {highest, highest}},
      {-1e300, 1e300, {lowest, lowest}},
      {std::numeric_limits<double>::max(), 0.0, {highest, 460}},
      {std::numeric_limits<double>::denorm_min(), 0.0, {61, 460}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vga.view_coordinates(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

// The plot skips a segment only when both its ends are exact and on one pixel, so the
// kind and the pixel must be what line_to_w would make of the same point.
TEST(VgaWindow, LineEndsAreClassifiedAsTheWorldLineRoundsAndClipsThem) {
  const Vga grid;  // pixel space is (x * 639 / 639, y * 479 / 479)
  // The values sit on both sides of each rounding limit. 0.49999999999999994 is the largest double
  // below 0.5; adding 0.5 and truncating would turn it into 1 instead of 0.
  const double edges[] = {0.0,      0.5,
                          -0.5,     0.49999999999999994,
                          2.5,      -2.5,
                          639.0,    1e-300,
                          32767.0,  32767.49999999999,
                          32767.5,  -32768.0,
                          -32768.5, -32768.49999999999,
                          1e6,      -1e300,
                          inf,      -inf,
                          nan,      123.456};
  for (const double x : edges) {
    for (const double y : edges) {
      const Vga::LineEndPixel end = grid.line_end_w(x, y);
      const double column = x * 639.0 / 639.0;
      const double row = y * 479.0 / 479.0;
      // NaN has to be tested first: rounds_into_int16 is false for it, so it would otherwise be
      // expected as clipped. For a clipped end just the kind is compared, not the pixel.
      if (std::isnan(column) || std::isnan(row)) {
        EXPECT_EQ(end.end, Vga::LineEnd::not_drawn) << x << ", " << y;
      } else if (rounds_into_int16(column) && rounds_into_int16(row)) {
        EXPECT_EQ(end.end, Vga::LineEnd::exact) << x << ", " << y;
        EXPECT_EQ(end.pixel, (PixelPoint{saturate_to_int16(column), saturate_to_int16(row)}))
            << x << ", " << y;
      } else {
        EXPECT_EQ(end.end, Vga::LineEnd::clipped) << x << ", " << y;
      }
    }
  }
}

TEST(PixelMath, RoundsHalfAwayFromZeroAndSaturates) {
  const struct {
    double value;
    std::int16_t expected;
  } cases[] = {
      {2.5, 3},           {-2.5, -3},       {2.4999, 2},      {-0.4, 0},
      {32766.6, 32767},   {32767.4, 32767}, {40000.0, 32767}, {-32768.4, -32768},
      {-32769.0, -32768}, {-inf, -32768},   {inf, 32767},     {nan, -32768},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saturate_to_int16(c.value), c.expected) << c.value;
  // A value fits strictly between -32768.5 and 32767.5, because a half rounds away from zero:
  // 32767.5 would become 32768. Saturation alone cannot show this, as 32767.4 and 40000.0 both
  // give 32767.
  EXPECT_TRUE(rounds_into_int16(32767.49));
  EXPECT_FALSE(rounds_into_int16(32767.5));
  EXPECT_TRUE(rounds_into_int16(-32768.49));
  EXPECT_FALSE(rounds_into_int16(-32768.5));
  EXPECT_FALSE(rounds_into_int16(nan));
}

TEST(PixelMath, ClippingKeepsInsideEndsAndTheDirection) {
  const auto inside = clip_to_int16_range({1.25, 2.5, -300.75, 4000.0});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->x0, 1.25);
  EXPECT_EQ(inside->y1, 4000.0);

  // The line climbs one for every two across, so where x reaches 32767 y is 100 + 32667 / 2 =
  // 16433.5. The start is inside and must stay as it was.
  const auto far = clip_to_int16_range({100.0, 100.0, 100.0 + 2e6, 100.0 + 1e6});
  ASSERT_TRUE(far);
  EXPECT_EQ(far->x0, 100.0);
  EXPECT_DOUBLE_EQ(far->x1, 32767.0);
  EXPECT_DOUBLE_EQ(far->y1, 100.0 + (32767.0 - 100.0) / 2.0);

  // The line is level, so y must remain 20. Interpolating with a zero rise times an infinite
  // length would give NaN instead.
  const auto infinite = clip_to_int16_range({10.0, 20.0, inf, 20.0});
  ASSERT_TRUE(infinite);
  EXPECT_DOUBLE_EQ(infinite->x1, 32767.0);
  EXPECT_DOUBLE_EQ(infinite->y1, 20.0);

  const auto both_far = clip_to_int16_range({-1e300, 5.0, 1e300, 5.0});
  ASSERT_TRUE(both_far);
  EXPECT_EQ(both_far->x0, -32768.0);
  EXPECT_EQ(both_far->y0, 5.0);
  EXPECT_EQ(both_far->x1, 32767.0);
  EXPECT_EQ(both_far->y1, 5.0);

  // A steep line whose ends lie far above and below the screen crosses it half-way.
  const auto steep = clip_to_int16_range({61.0, -1.28e302, 609.0, 1.28e302});
  // The int16 rows are a negligible part of a height of 2.56e302, so both clipped ends lie at the
  // middle column, (61 + 609) / 2 = 335, and y0 stays the low end.
  ASSERT_TRUE(steep);
  EXPECT_EQ(steep->y0, -32768.0);
  EXPECT_NEAR(steep->x0, 335.0, 1e-9);
  EXPECT_EQ(steep->y1, 32767.0);
  EXPECT_NEAR(steep->x1, 335.0, 1e-9);

  // An empty result means nothing is left to draw: the line lies wholly beyond one side, or a
  // coordinate is NaN.
  EXPECT_FALSE(clip_to_int16_range({40000.0, 0.0, 50000.0, 10.0}));
  EXPECT_FALSE(clip_to_int16_range({-40000.0, -40000.0, -40000.0, inf}));
  EXPECT_FALSE(clip_to_int16_range({0.0, 0.0, nan, 10.0}));
}

}  // namespace
}  // namespace gudgeon
