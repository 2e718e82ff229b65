/*
 * Checks which pixels lines, single pixels and rectangles light, in pixel and in world
 * coordinates. Most tests start from a fresh graphics screen, draw, and compare the set or the
 * number of pixels that differ from 0. Drawing depends on state kept in the Vga: the colour, which
 * lights pixels as 15 until it is set, the line style, the world window and the current position,
 * which each line starts from and then moves to its own end. Expected counts include both end
 * pixels of a line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/vga/vga.h"
#include "tests/platform/vga/screen.h"

namespace gudgeon {
namespace {

using test::PixelSet;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(VgaLines, StyleMaskRunsFromTheTopBitAndRestartsWithEveryLine) {
  // The style's top bit belongs to the first pixel and each further pixel takes the next lower
  // bit, whether or not it is on the screen. With 0xAAAA from x = -3, the set bits fall on -3, -1,
  // 1 and 3, of which 1 and 3 are visible.
  const struct {
    const char* name;
    std::uint16_t style;
    std::vector<PixelPoint> path;  // move to the first, line to each of the others
    PixelSet expected;
  } cases[] = {
      {"horizontal dotted", 0xAAAA, {{0, 0}, {7, 0}}, {{0, 0}, {2, 0}, {4, 0}, {6, 0}}},
      {"reversed starts at its own first pixel",
       0xAAAA,
       {{7, 0}, {0, 0}},
       {{7, 0}, {5, 0}, {3, 0}, {1, 0}}},
      {"vertical dotted", 0xAAAA, {{3, 2}, {3, 6}}, {{3, 2}, {3, 4}, {3, 6}}},
      {"vertical upward", 0xAAAA, {{3, 6}, {3, 2}}, {{3, 6}, {3, 4}, {3, 2}}},
      {"diagonal dotted", 0xAAAA, {{0, 0}, {4, 4}}, {{0, 0}, {2, 2}, {4, 4}}},
      {"anti-diagonal solid", 0xFFFF, {{3, 0}, {0, 3}}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"shallow solid",
       0xFFFF,
       {{0, 0}, {6, 2}},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"single pixel, top bit set", 0x8000, {{5, 5}, {5, 5}}, {{5, 5}}},
      {"single pixel, top bit clear", 0x7FFF, {{5, 5}, {5, 5}}, {}},
      {"mask repeats after 16 pixels",
       0xF0F0,
       {{0, 0}, {19, 0}},
       {{0, 0},
        {1, 0},
        {2, 0},
        {3, 0},
        {8, 0},
        {9, 0},
        {10, 0},
        {11, 0},
        {16, 0},
        {17, 0},
        {18, 0},
        {19, 0}}},
      {"only the top bit", 0x8000, {{0, 0}, {20, 0}}, {{0, 0}, {16, 0}}},
      {"second line restarts the mask", 0xAAAA, {{0, 0}, {2, 0}, {2, 3}}, {{0, 0}, {2, 0}, {2, 2}}},
      {"off-screen pixels use up bits", 0xAAAA, {{-3, 0}, {4, 0}}, {{1, 0}, {3, 0}}},
      {"empty style draws nothing", 0x0000, {{0, 0}, {9, 9}}, {}},
  };
  for (const auto& c : cases) {
    Vga vga = test::graphics_screen();
    vga.set_line_style(c.style);
    // A line draws its own first pixel, so the joint of two lines is visited twice, the second
    // time with the mask's top bit.
    vga.move_to(c.path[0].x, c.path[0].y);
    for (std::size_t i = 1; i < c.path.size(); ++i)
      vga.line_to(c.path[i].x, c.path[i].y);
    EXPECT_EQ(test::lit_pixels(vga), c.expected) << c.name;
  }
}

TEST(VgaLines, EveryDirectionGivesAConnectedLineNearTheIdealOne) {
  // Ends on a square around the centre cover all eight octants and both diagonals.
  const int cx = 320;
  const int cy = 240;
  for (int i = -9; i <= 9; ++i) {
    // The first element names std::pair because a list of nothing but nested braces would give the
    // compiler no element type to deduce.
    for (const auto& [ex, ey] :
         {std::pair{cx + 9, cy + i}, {cx - 9, cy + i}, {cx + i, cy + 9}, {cx + i, cy - 9}}) {
      Vga vga = test::graphics_screen();
      vga.move_to(cx, cy);
      vga.line_to(static_cast<std::int16_t>(ex), static_cast<std::int16_t>(ey));
      const PixelSet lit = test::lit_pixels(vga);
      const int dx = ex - cx;
      const int dy = ey - cy;
      // A line has one pixel per step along its longer axis plus the starting one. That axis
      // always spans 9 here, so the lit set has 10 pixels and the divisions below never divide by
      // zero.
      const int major = std::max(std::abs(dx), std::abs(dy));
      ASSERT_EQ(lit.size(), static_cast<std::size_t>(major + 1)) << ex << ", " << ey;
      EXPECT_TRUE(lit.count({cx, cy}) && lit.count({ex, ey}));
      for (const auto& [x, y] : lit) {
        // Distance along the minor axis from the ideal line, at most half a pixel.
        const double off = std::abs(dx) >= std::abs(dy)
                               ? std::abs((y - cy) - static_cast<double>(dy) * (x - cx) / dx)
                               : std::abs((x - cx) - static_cast<double>(dx) * (y - cy) / dy);
        EXPECT_LE(off, 0.5) << "(" << x << ", " << y << ") on the line to " << ex << ", " << ey;
      }
    }
  }
}

TEST(VgaLines, LineToLeavesThePositionAtItsEnd) {
  Vga vga = test::graphics_screen();
  vga.move_to(10, 10);
  vga.line_to(20, 10);
  vga.line_to(20, 20);  // from (20, 10), so the first line is not drawn again from (10, 10)
  // Columns 10 to 20 make 11 pixels. The second line adds 10, as both share the corner (20, 10).
  EXPECT_EQ(test::lit_pixels(vga).size(), 11u + 10u);
  EXPECT_EQ(vga.get_pixel(20, 15), 15);
}

TEST(VgaLines, LinesAcrossEveryEdgeAreClippedToTheScreen) {
  // The rows from -32768 to 32767 span 65535, more than a 16-bit difference can hold. The diagonal
  // passes through pixels with x = y, so the screen's height limits it to 480.
  const struct {
    const char* name;
    PixelPoint from, to;
    std::size_t on_screen;
  } cases[] = {
      {"left to right across the screen", {-50, 100}, {700, 100}, 640},
      {"top to bottom across the screen", {100, -50}, {100, 600}, 480},
      {"corner to corner beyond", {-10, -10}, {700, 700}, 480},
      {"along the bottom row", {-32768, 479}, {32767, 479}, 640},
      {"along the right column", {639, 32767}, {639, -32768}, 480},
      {"just outside the left edge", {-1, 0}, {-1, 479}, 0},
      {"just outside the bottom edge", {0, 480}, {639, 480}, 0},
  };
  for (const auto& c : cases) {
    Vga vga = test::graphics_screen();
    vga.move_to(c.from.x, c.from.y);
    vga.line_to(c.to.x, c.to.y);
    EXPECT_EQ(test::lit_pixels(vga).size(), c.on_screen) << c.name;
  }
}

TEST(VgaLines, WorldLinesUseTheRoundedEndPixels) {
  Vga vga = test::graphics_screen();
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6));
  vga.set_line_style(line_style_dotted);
  vga.move_to_w(0.0, 0.0);
  vga.line_to_w(180.0, 0.0);
  Vga reference = test::graphics_screen();
  reference.set_line_style(line_style_dotted);
  // The reference draws between the rounded end pixels, columns 20 * 639 / 210 = 60.9, so 61, and
  // 200 * 639 / 210 = 608.6, so 609. Those 549 pixels with every second one lit give 548 / 2 + 1 =
  // 275.
  const PixelPoint a = vga.view_coordinates(0.0, 0.0);
  const PixelPoint b = vga.view_coordinates(180.0, 0.0);
  reference.move_to(a.x, a.y);
  reference.line_to(b.x, b.y);
  EXPECT_EQ(test::lit_pixels(vga), test::lit_pixels(reference));
  EXPECT_EQ(test::lit_pixels(vga).size(), (609u - 61u) / 2 + 1);
}

TEST(VgaLines, WorldLinesToAndFromFarPointsKeepTheirDirection) {
  // Slope 1/2 in the pixel grid as world, the far end beyond the 16-bit range.
  const WorldPoint near{100.0, 100.0};
  // Cutting each coordinate to 16 bits on its own would put this end at (32767, 32767) and turn
  // the slope from 1/2 into nearly 1. The line has to be clipped along its direction instead.
  const WorldPoint far{100.0 + 2e300, 100.0 + 1e300};
  // Both directions are drawn, so that the far point is once the end and once the start.
  for (const auto& [from, to] : {std::pair{near, far}, std::pair{far, near}}) {
    Vga vga = test::graphics_screen();
    vga.move_to_w(from.x, from.y);
    vga.line_to_w(to.x, to.y);
    const PixelSet lit = test::lit_pixels(vga);
    // At column 639 the ideal line is at 100 + 539 / 2 = 369.5, still above the bottom edge, so no
    // column is lost.
    EXPECT_EQ(lit.size(), 540u);  // one pixel in each column from 100 to 639
    for (const auto& [x, y] : lit)
      EXPECT_LE(std::abs(y - (100.0 + (x - 100) / 2.0)), 0.5) << x << ", " << y;
  }
}

TEST(VgaLines, WorldLinesBetweenNonFiniteEndsAreDefined) {
  // An infinite end still defines a line when the other coordinate stays constant: from column 100
  // to plus infinity it lights 640 - 100 = 540 pixels. A NaN at either end draws nothing.
  const struct {
    const char* name;
    double x0, y0, x1, y1;
    std::size_t lit;
  } cases[] = {
      {"to infinity along a row", 100.0, 100.0, inf, 100.0, 540},
      {"from minus to plus infinity", -inf, 200.0, inf, 200.0, 640},
      {"between huge values across the screen", 320.0, -1e300, 320.0, 1e300, 480},
      {"NaN end", 10.0, 10.0, nan, 10.0, 0},
      {"NaN start", nan, 10.0, 10.0, 10.0, 0},
      {"entirely beyond the range", 1e300, 1e300, 2e300, 1e300, 0},
  };
  for (const auto& c : cases) {
    Vga vga = test::graphics_screen();
    vga.move_to_w(c.x0, c.y0);
    vga.line_to_w(c.x1, c.y1);
    EXPECT_EQ(test::lit_pixels(vga).size(), c.lit) << c.name;
  }
}

TEST(VgaLines, ALineToNaNStillMovesThePosition) {
  Vga vga = test::graphics_screen();
  vga.move_to_w(10.0, 10.0);
  // Nothing can be drawn, yet the position becomes the NaN point. Had it stayed at (10, 10), the
  // next call would light a diagonal.
  vga.line_to_w(nan, 10.0);
  vga.line_to_w(30.0, 30.0);  // starts at the NaN point: nothing
  EXPECT_TRUE(test::lit_pixels(vga).empty());
  // The previous call drew nothing but moved the position to (30, 30), so this line covers columns
  // 30 to 40.
  vga.line_to_w(40.0, 30.0);
  EXPECT_EQ(test::lit_pixels(vga).size(), 11u);
  EXPECT_EQ(vga.get_pixel(30, 30), 15);
}

TEST(VgaPixels, SetAndGetClipAtTheEdges) {
  Vga vga = test::graphics_screen();
  vga.set_colour(7);
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) {
    vga.set_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    EXPECT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 7);
  }
  // Reading outside the screen gives -1, which tells it apart from a pixel of value 0.
  for (const auto& [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, 32767}}) {
    vga.set_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    EXPECT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), -1);
  }
  // Without a window set, world coordinates are the pixel grid. Neither NaN nor a value far beyond
  // the range may light a pixel, so the four corners remain the only ones.
  vga.set_pixel_w(nan, 3.0);
  vga.set_pixel_w(1e300, 1e300);
  EXPECT_EQ(test::lit_pixels(vga).size(), 4u);
}

TEST(VgaRectangles, BorderDrawsTheFourSidesFillTheWholeBox) {
  Vga border = test::graphics_screen();
  border.rectangle(Control::border, 20, 15, 10, 10);  // corners in any order
  Vga fill = test::graphics_screen();
  fill.rectangle(Control::fill, 10, 15, 20, 10);
  for (int y = 10; y <= 15; ++y) {
    for (int x = 10; x <= 20; ++x) {
      const bool edge = x == 10 || x == 20 || y == 10 || y == 15;
      EXPECT_EQ(border.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
                edge ? 15 : 0);
      EXPECT_EQ(fill.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 15);
    }
  }
  // The box is 11 by 6 pixels, 66 in all. Its border has two rows of 11 and two columns of 4
  // between them, as the corners count once.
  EXPECT_EQ(test::lit_pixels(border).size(), 30u);
  EXPECT_EQ(test::lit_pixels(fill).size(), 66u);
}

TEST(VgaRectangles, BorderSidesRestartTheStyleInTheirOwnDirection) {
  Vga vga = test::graphics_screen();
  vga.set_line_style(line_style_dotted);
  vga.rectangle(Control::border, 0, 0, 3, 3);
  // top left to right, right downwards, bottom right to left, left upwards
  const PixelSet expected = {{0, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 3}, {1, 3}, {0, 3}, {0, 1}};
  EXPECT_EQ(test::lit_pixels(vga), expected);
}

TEST(VgaRectangles, FillIgnoresTheStyleAndClipsAtEveryEdge) {
  Vga vga = test::graphics_screen();
  vga.set_line_style(line_style_dotted);
  vga.set_colour(3);
  // The box is 65536 pixels wide and high, so it must be cut to the screen with arithmetic wider
  // than 16 bits.
  vga.rectangle(Control::fill, -32768, -32768, 32767, 32767);
  EXPECT_EQ(test::count_value(vga, 3), 640 * 480);
  vga.set_colour(0);
  // Only columns 630 to 639 and rows 470 to 479 are on the screen.
  vga.rectangle(Control::fill, 630, 470, 700, 500);
  EXPECT_EQ(test::count_value(vga, 0), 10 * 10);
}

TEST(VgaRectangles, WorldCornersAreMappedAndNaNDrawsNothing) {
  Vga vga = test::graphics_screen();
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6));
  vga.rectangle_w(Control::fill, -20.0, 3.6, 32.5, 3.35);
  EXPECT_EQ(test::lit_pixels(vga).size(), 161u * 33u);
  vga.clear_screen(0);
  // One NaN coordinate cancels the whole rectangle, including a border's sides whose own ends are
  // finite.
  vga.rectangle_w(Control::fill, nan, 3.6, 32.5, 3.35);
  vga.rectangle_w(Control::border, 0.0, 0.0, 1.0, nan);
  EXPECT_TRUE(test::lit_pixels(vga).empty());
  // The frame of the whole window lies on the screen's outermost pixels.
  vga.rectangle_w(Control::border, -20.0, -0.15, 190.0, 3.6);
  // The top and bottom rows have 640 pixels each and already contain the corners, which leaves 478
  // for each side column.
  EXPECT_EQ(test::lit_pixels(vga).size(), 2u * 640u + 2u * 478u);
}

}  // namespace
}  // namespace gudgeon
