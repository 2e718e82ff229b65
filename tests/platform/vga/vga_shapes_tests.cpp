/*
 * Checks the pixels drawn by ellipses, arcs and flood fills. Ellipse and arc helpers draw one
 * shape on a fresh graphics screen and return its lit pixels as a set, so shapes can be compared,
 * mirrored and joined with set operations. Flood fill tests instead count pixels per colour and
 * compare with areas worked out by hand. World-coordinate variants are checked against their pixel
 * counterparts, and NaN input has to draw nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/vga/vga.h"
#include "tests/platform/vga/screen.h"

namespace gudgeon {
namespace {

using test::PixelSet;

// Both corners are part of the box, so 100 to 140 is 41 pixels wide. The members are int so that
// sums such as left + right cannot overflow, but the values have to fit 16 bits because they are
// cast when drawn. Top may be greater than bottom.
struct Box {
  int left, top, right, bottom;
};

// Each call draws on its own screen, so two results never mix. The style is set before drawing
// because the ellipse takes it from the Vga's state, not from an argument.
PixelSet ellipse_pixels(Control control, Box b, std::uint16_t style = line_style_solid) {
  Vga vga = test::graphics_screen();
  vga.set_line_style(style);
  vga.ellipse(control, static_cast<std::int16_t>(b.left), static_cast<std::int16_t>(b.top),
              static_cast<std::int16_t>(b.right), static_cast<std::int16_t>(b.bottom));
  return test::lit_pixels(vga);
}

// Turns the set half a circle about the centre of the box. Using left + right - x avoids halves
// when the centre lies between pixels: for 100 to 141, x = 120 maps to 241 - 120 = 121.
PixelSet mirrored(const PixelSet& pixels, Box b) {
  PixelSet out;
  for (const auto& [x, y] : pixels)
    out.emplace(b.left + b.right - x, b.top + b.bottom - y);
  return out;
}

PixelSet mirrored_x(const PixelSet& pixels, Box b) {
  PixelSet out;
  for (const auto& [x, y] : pixels)
    out.emplace(b.left + b.right - x, y);
  return out;
}

const Box boxes[] = {
    {100, 100, 140, 140},  // circle, odd pixel count
    {100, 100, 141, 141},  // circle, even pixel count: centre between pixels
    {200, 50, 300, 80},    // wide
    {50, 200, 61, 400},    // tall, even width
    {10, 10, 11, 30},      // two pixels wide
};

// Equality under the half turn and under the left-right flip together also implies top-bottom
// symmetry, so no third mirror is needed.
TEST(VgaEllipse, BorderIsSymmetricTouchesEverySideAndStaysInItsBox) {
  for (const Box& b : boxes) {
    const PixelSet border = ellipse_pixels(Control::border, b);
    EXPECT_EQ(mirrored(border, b), border) << b.left << "," << b.top;
    EXPECT_EQ(mirrored_x(border, b), border) << b.left << "," << b.top;
    // These are iterators into border and are dereferenced below, so the border must not be empty.
    // The set is ordered by x first, which gives no shortcut for the smallest and largest y.
    const auto [min_x, max_x] =
        std::minmax_element(border.begin(), border.end(),
                            [](const auto& a, const auto& c) { return a.first < c.first; });
    const auto [min_y, max_y] =
        std::minmax_element(border.begin(), border.end(),
                            [](const auto& a, const auto& c) { return a.second < c.second; });
    EXPECT_EQ(min_x->first, b.left);
    EXPECT_EQ(max_x->first, b.right);
    EXPECT_EQ(min_y->second, b.top);
    EXPECT_EQ(max_y->second, b.bottom);
  }
}

TEST(VgaEllipse, BorderIsAClosedCurveWithoutGaps) {
  for (const Box& b : boxes) {
    const PixelSet border = ellipse_pixels(Control::border, b);
    for (const auto& [x, y] : border) {
      // Counts lit pixels among the eight around this one; (dx || dy) leaves out the pixel itself.
      // On a closed curve each pixel has one on either side, while a loose end at a gap would have
      // just one neighbour.
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          neighbours += (dx || dy) && border.count({x + dx, y + dy});
      }
      EXPECT_GE(neighbours, 2) << "(" << x << ", " << y << ") in box " << b.left << "," << b.top;
    }
  }
}

// The tolerance accepts distances from 19.25 to 20.75, since pixel centres can't lie exactly on
// the circle at most angles.
TEST(VgaEllipse, CircleBorderLiesOnItsRadius) {
  const Box b{100, 100, 140, 140};  // radius 20 about (120, 120)
  for (const auto& [x, y] : ellipse_pixels(Control::border, b))
    EXPECT_NEAR(std::hypot(x - 120.0, y - 120.0), 20.0, 0.75) << x << ", " << y;
}

TEST(VgaEllipse, FillIsTheBorderWithEverythingBetween) {
  for (const Box& b : boxes) {
    const PixelSet border = ellipse_pixels(Control::border, b);
    const PixelSet fill = ellipse_pixels(Control::fill, b);
    for (int y = b.top; y <= b.bottom; ++y) {
      // Start values chosen so that a row without border pixels gives an empty range, in which no
      // x is expected to be filled.
      int first = b.right + 1;
      int last = b.left - 1;
      for (const auto& [x, by] : border) {
        if (by == y) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
      // Goes one column past the box on each side to catch a fill that spills over.
      for (int x = b.left - 1; x <= b.right + 1; ++x)
        ASSERT_EQ(fill.count({x, y}) == 1, x >= first && x <= last) << x << ", " << y;
    }
    // A fill must ignore the line style, so the dotted one equals the solid one.
    EXPECT_EQ(fill, ellipse_pixels(Control::fill, b, line_style_dotted));
  }
}

// The box is 42 by 32 pixels, even both ways, so its centre lies between pixels and no pixel is
// its own mirror image. The symmetry checks therefore compare the dots of one quadrant with
// separate pixels in the others.
TEST(VgaEllipse, StyledBorderSkipsTheSameStepsInEveryQuadrant) {
  const Box b{100, 100, 141, 131};
  const PixelSet solid = ellipse_pixels(Control::border, b);
  const PixelSet dotted = ellipse_pixels(Control::border, b, line_style_dotted);
  EXPECT_LT(dotted.size(), solid.size());
  // Keeps the subset and symmetry checks below from passing on an empty or nearly empty border.
  EXPECT_GT(dotted.size(), solid.size() / 3);
  for (const auto& p : dotted)
    EXPECT_TRUE(solid.count(p));
  EXPECT_EQ(mirrored(dotted, b), dotted);
  EXPECT_EQ(mirrored_x(dotted, b), dotted);
}

// The first box has its top and bottom swapped, and rows 5 to 20 still give 16 pixels. The flat
// one covers x = 5 to 30, which is 26 pixels solid and half of that, 13, when dotted.
TEST(VgaEllipse, OnePixelHighOrWideBoxesDrawALine) {
  const PixelSet vertical = ellipse_pixels(Control::border, {10, 20, 10, 5});
  EXPECT_EQ(vertical.size(), 16u);
  EXPECT_TRUE(vertical.count({10, 5}) && vertical.count({10, 20}));
  EXPECT_EQ(ellipse_pixels(Control::fill, {5, 7, 30, 7}).size(), 26u);
  EXPECT_EQ(ellipse_pixels(Control::border, {5, 7, 30, 7}, line_style_dotted).size(), 13u);
  EXPECT_EQ(ellipse_pixels(Control::fill, {9, 9, 9, 9}), (PixelSet{{9, 9}}));
}

// The largest boxes use the full 16-bit range: 32767 - (-32768) is 65535, so sizes and radii must
// be computed in a wider type than the coordinates.
TEST(VgaEllipse, EllipsesBeyondTheEdgesAreClipped) {
  for (const Box& b : {Box{-50, -50, 50, 50}, Box{600, 440, 700, 520},
                       Box{-32768, -32768, 32767, 32767}, Box{-32768, 100, 32767, 300}}) {
    for (const Control control : {Control::border, Control::fill}) {
      for (const auto& [x, y] : ellipse_pixels(control, b)) {
        EXPECT_TRUE(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom);
      }
    }
  }
  // The huge circle's fill covers the whole screen; its border passes far outside it.
  EXPECT_EQ(ellipse_pixels(Control::fill, {-32768, -32768, 32767, 32767}).size(), 640u * 480u);
  EXPECT_TRUE(ellipse_pixels(Control::border, {-32768, -32768, 32767, 32767}).empty());
}

// The window maps one world unit to one pixel with y pointing up, so the row is 479 - y: 379 gives
// 100 and 339 gives 140. For the second part, NaN in a single coordinate has to suppress the whole
// shape.
TEST(VgaEllipse, WorldBoxesMapTheirCornersAndNaNDrawsNothing) {
  Vga vga = test::graphics_screen();
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, 0.0, 0.0, 639.0, 479.0));
  vga.ellipse_w(Control::border, 100.0, 379.0, 140.0, 339.0);  // rows 100 to 140
  EXPECT_EQ(test::lit_pixels(vga), ellipse_pixels(Control::border, {100, 100, 140, 140}));
  vga.clear_screen(0);
  vga.ellipse_w(Control::fill, std::numeric_limits<double>::quiet_NaN(), 0.0, 10.0, 10.0);
  EXPECT_TRUE(test::lit_pixels(vga).empty());
}

// The circle of radius 20 about (120, 120).
PixelSet arc_pixels(PixelPoint start, PixelPoint end) {
  // Start and end only give directions from the centre and need not lie on the circle: (200, 120)
  // is well outside it, and the arc begins at (140, 120).
  Vga vga = test::graphics_screen();
  vga.arc(100, 100, 140, 140, start.x, start.y, end.x, end.y);
  return test::lit_pixels(vga);
}

// Rows grow downwards, so "up" means a smaller y. Right to up is the quarter with x >= 120 and y
// <= 120; with the rays swapped, the arc takes the other three quarters, by way of the left and
// the bottom.
TEST(VgaArc, RunsCounterClockwiseOnScreenFromStartRayToEndRay) {
  const PixelSet right_to_up = arc_pixels({200, 120}, {120, 50});
  EXPECT_TRUE(right_to_up.count({140, 120}));
  EXPECT_TRUE(right_to_up.count({120, 100}));
  for (const auto& [x, y] : right_to_up)
    EXPECT_TRUE(x >= 120 && y <= 120) << x << ", " << y;

  const PixelSet up_to_right = arc_pixels({120, 50}, {200, 120});
  EXPECT_TRUE(up_to_right.count({100, 120}));
  EXPECT_TRUE(up_to_right.count({120, 140}));
  EXPECT_TRUE(up_to_right.count({140, 120}));
  // Together the two arcs make the circle, sharing only the pixels on the two rays.
  PixelSet both = right_to_up;
  both.insert(up_to_right.begin(), up_to_right.end());
  EXPECT_EQ(both, ellipse_pixels(Control::border, {100, 100, 140, 140}));
  // The sizes of the two arcs minus the size of their union is the number of pixels they share.
  EXPECT_LE(right_to_up.size() + up_to_right.size() - both.size(), 4u);
}

// Seen from (120, 120) the first pair has offsets (10, -10) and (20, -20): different points on one
// ray, so directions must be compared, not coordinates. A point at the centre has no direction at
// all, and that case counts as equal rays too.
TEST(VgaArc, TheSameRayTwiceDrawsTheWholeEllipse) {
  const PixelSet circle = ellipse_pixels(Control::border, {100, 100, 140, 140});
  EXPECT_EQ(arc_pixels({130, 110}, {140, 100}), circle);  // both on the upper-right diagonal
  EXPECT_EQ(arc_pixels({120, 120}, {120, 120}), circle);  // both at the centre
}

// No window is set here, and the world coordinates are expected to give the same pixels as arc()
// with the same numbers.
TEST(VgaArc, WorldFormWithNaNDrawsNothing) {
  Vga vga = test::graphics_screen();
  vga.arc_w(100.0, 100.0, 140.0, 140.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 1.0, 1.0);
  EXPECT_TRUE(test::lit_pixels(vga).empty());
  vga.arc_w(100.0, 100.0, 140.0, 140.0, 200.0, 120.0, 120.0, 50.0);
  EXPECT_EQ(test::lit_pixels(vga), arc_pixels({200, 120}, {120, 50}));
}

// Gives each test a new screen with an outlined rectangle in colour 15, 101 by 51 pixels outside
// and 99 by 49 inside, and leaves colour 4 current for the fill. The member is initialised before
// SetUp runs, so the drawing calls already have a graphics screen.
class VgaFloodFill : public ::testing::Test {
 protected:
  void SetUp() override {
    vga.set_colour(15);
    vga.rectangle(Control::border, 100, 100, 200, 150);
    vga.set_colour(4);
  }
  Vga vga = test::graphics_screen();
};

TEST_F(VgaFloodFill, FillsTheInsideOfAClosedShapeUpToItsBoundary) {
  vga.flood_fill(150, 120, 15);
  EXPECT_EQ(test::count_value(vga, 4), 99 * 49);
  EXPECT_EQ(test::count_value(vga, 15), 2 * 101 + 2 * 49);
  EXPECT_EQ(vga.get_pixel(101, 101), 4);
  EXPECT_EQ(vga.get_pixel(99, 120), 0);
}

// The block and the single corner pixel already have colour 4, so they look the same as pixels the
// fill has visited. It must finish all the same, with the whole interior in colour 4.
TEST_F(VgaFloodFill, EndsWhenTheFillColourIsAlreadyInside) {
  vga.set_colour(4);
  vga.rectangle(Control::fill, 120, 110, 130, 140);
  vga.set_pixel(199, 149);
  vga.flood_fill(150, 120, 15);
  EXPECT_EQ(test::count_value(vga, 4), 99 * 49);
}

// Filled pixels turn into boundary pixels as the fill goes on. The interior must still be covered,
// making the whole 101 by 51 rectangle colour 15.
TEST_F(VgaFloodFill, FillInTheBoundaryColourEnds) {
  vga.set_colour(15);
  vga.flood_fill(150, 120, 15);
  EXPECT_EQ(test::count_value(vga, 15), 101 * 51);
}

// Row 480 is the first one below the screen, and (100, 120) lies on the left edge of the
// rectangle. An unchanged generation is the stricter check, as it also rules out a reported change
// without a new pixel.
TEST_F(VgaFloodFill, NothingHappensOffScreenOrOnTheBoundary) {
  const std::uint64_t before = vga.generation();
  vga.flood_fill(-1, 120, 15);
  vga.flood_fill(150, 480, 15);
  vga.flood_fill(100, 120, 15);
  vga.flood_fill_w(std::numeric_limits<double>::quiet_NaN(), 120.0, 15);
  EXPECT_EQ(vga.generation(), before);
  EXPECT_EQ(test::count_value(vga, 4), 0);
}

TEST_F(VgaFloodFill, OutsideTheShapeFillsTheRestOfTheScreen) {
  vga.flood_fill_w(0.0, 0.0, 15);
  EXPECT_EQ(test::count_value(vga, 4), 640 * 480 - 101 * 51);
  EXPECT_EQ(vga.get_pixel(150, 120), 0);
}

TEST(VgaFloodFillScreen, AnEmptyScreenFillsWhole) {
  Vga vga = test::graphics_screen();
  vga.set_colour(3);
  vga.flood_fill(320, 240, 15);
  EXPECT_EQ(test::count_value(vga, 3), 640 * 480);
  vga.set_colour(3);
  vga.flood_fill(0, 479, 15);  // the same colour again: must still end
  EXPECT_EQ(test::count_value(vga, 3), 640 * 480);
}

// Neighbouring pixels of the diagonal touch only at their corners. Starting at (400, 10), the fill
// must reach each pixel with x > y and none with x < y.
TEST(VgaFloodFillScreen, RegionsAreFourConnected) {
  Vga vga = test::graphics_screen();
  vga.move_to(0, 0);
  vga.line_to(479, 479);  // a diagonal wall, leaky only to an 8-connected fill
  vga.set_colour(2);
  vga.flood_fill(400, 10, 15);
  for (int y = 0; y < graphics_height_px; ++y) {
    for (int x = 0; x < graphics_width_px; ++x) {
      const int expected = x > y ? 2 : (x == y ? 15 : 0);
      // ASSERT leaves the test at the first wrong pixel; an EXPECT here could report as many as
      // 307200 of them.
      ASSERT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), expected)
          << x << ", " << y;
    }
  }
}

TEST(VgaFloodFillScreen, FollowsAWindingCorridorBothWays) {
  // Walls hang from the top and stand on the bottom in turn: the corridor between them
  // winds up and down the whole screen.
  Vga vga = test::graphics_screen();
  vga.set_colour(15);
  long wall_pixels = 0;
  // Walls stand at x = 20, 40, up to 620, which makes 31. Even n covers rows 0 to 469 and leaves a
  // gap at the bottom; odd n covers rows 10 to 479 and leaves one at the top. Each wall has 470
  // pixels.
  for (int x = 20, n = 0; x < graphics_width_px; x += 20, ++n) {
    const auto wall_x = static_cast<std::int16_t>(x);
    vga.rectangle(Control::fill, wall_x, n % 2 ? 10 : 0, wall_x, n % 2 ? 479 : 469);
    wall_pixels += 470;
  }
  vga.set_colour(6);
  // Starts at the top right, beyond the last wall, whose gap is at the bottom. The fill has to go
  // down there, up to the gap at x = 600, and so on to the left edge.
  vga.flood_fill(630, 5, 15);
  EXPECT_EQ(test::count_value(vga, 6), 640 * 480 - wall_pixels);
}

}  // namespace
}  // namespace gudgeon
