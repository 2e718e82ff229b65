#include "display/plot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "display/display_setup.h"
#include "kinematics/pin_position.h"
#include "tests/support/golden.h"
#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

// The caption and footer lines, each as the text alone draws it, in rows 16 to 18 from
// column 11.
void expect_captions(const Vga& vga) {
  struct Line {
    const char* text;
    int row;
    int colour;
  };
  const Line lines[] = {{"gudgeon pin position measured relative to crank center", 16, 14},
                        {"gudgeon pin position measured relative to tdc g pin position", 17, 12},
                        {"left click on any point for coordinates", 18, 15}};
  for (const Line& line : lines) {
    Vga alone;
    alone.set_video_mode(video_mode_graphics);
    alone.set_text_position(static_cast<std::int16_t>(line.row), 11);
    alone.set_text_colour(static_cast<std::int16_t>(line.colour));
    alone.output_text(line.text);
    const int top = (line.row - 1) * 16;
    const int left = 10 * 8;
    const int width = 8 * static_cast<int>(std::string(line.text).size());
    for (int y = top; y < top + 16; ++y) {
      for (int x = left; x < left + width; ++x) {
        ASSERT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
                  alone.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)))
            << line.text << " at " << x << "," << y;
      }
    }
  }
}

class Plot : public testing::Test {
 protected:
  void draw(double rod = 2.4, double radius = 0.6, double step = 5.0) {
    state.parameters = {rod, radius, step};
    init_display();
    draw_plot();
  }
  int pixel(int x, int y) const {
    return m.vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  }
  // The mapping written out from its formula, independent of the library's own.
  int column_of(double x) const {
    const DisplayGeometry& d = state.display;
    return static_cast<int>(std::round((x - d.win_left) * 639 / (d.win_right - d.win_left)));
  }
  int row_of(double y) const {
    const DisplayGeometry& d = state.display;
    return static_cast<int>(std::round((d.win_top - y) * 479 / (d.win_top - d.win_bottom)));
  }
  testing_support::TestMachine m;
};

TEST_F(Plot, GoldenDefaultScreen) {
  draw();
  EXPECT_TRUE(testing_support::matches_golden(m.vga, "default_plot"));
}

TEST_F(Plot, TheFrameIsOnEveryBorderPixel) {
  draw();
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(pixel(x, 0), 15) << x;
    ASSERT_EQ(pixel(x, 479), 15) << x;
  }
  for (int y = 0; y < 480; ++y) {
    ASSERT_EQ(pixel(0, y), 15) << y;
    ASSERT_EQ(pixel(639, y), 15) << y;
  }
}

TEST_F(Plot, ThirteenDottedGridColumnsStandWhereTheMappingPutsThem) {
  draw();
  std::set<int> expected = {0, 639};
  for (int a = 0; a <= 180; a += 15)
    expected.insert(column_of(a));
  ASSERT_EQ(expected.size(), 15u);
  // Between the first two reference lines only the frame and the grid are white; the grid
  // is dotted from the x axis up, on the rows an even number of pixels above it.
  const int axis_row = row_of(0.0);
  for (const int row : {100, 150, 151, 200}) {
    std::set<int> white;
    for (int x = 0; x < 640; ++x) {
      if (pixel(x, row) == 15)
        white.insert(x);
    }
    if ((axis_row - row) % 2 == 0) {
      EXPECT_EQ(white, expected) << "row " << row;
    } else {
      // Only the frame, and at 0 degrees the y axis, dotted from the bottom row upwards.
      EXPECT_EQ(white, (std::set<int>{0, column_of(0.0), 639})) << "row " << row;
    }
  }
}

TEST_F(Plot, ReferenceLinesAreDottedAtTheExtremePositions) {
  draw();
  const int first = column_of(0.0);
  const int last = column_of(180.0);
  std::set<int> grid;
  for (int a = 0; a <= 180; a += 15)
    grid.insert(column_of(a));
  for (const double y : {3.0, 1.8, 1.2}) {
    const int row = row_of(y);
    for (int x = 1; x < 639; ++x) {
      const int p = pixel(x, row);
      if (x < first || x > last) {
        EXPECT_NE(p, 15) << "y " << y << " column " << x;
      } else if ((x - first) % 2 == 0) {
        // Drawn, unless a curve crosses it later.
        EXPECT_TRUE(p == 15 || p == 14 || p == 12) << "y " << y << " column " << x << ": " << p;
      } else if (grid.count(x) == 0) {
        EXPECT_NE(p, 15) << "y " << y << " column " << x;
      }
    }
  }
}

TEST_F(Plot, CurvesPassThroughTheirComputedPoints) {
  draw();
  int points = 0;
  SweepState sweep;
  std::ostringstream err;
  run_sweep(state.parameters, sweep, err, [&](double a, const PinPosition& at) {
    EXPECT_EQ(pixel(column_of(a), row_of(at.gudgeon_x)), 14) << "X at " << a;
    EXPECT_EQ(pixel(column_of(a), row_of(at.gudgeon_z)), 12) << "Z at " << a;
    ++points;
  });
  EXPECT_EQ(points, 37);
}

TEST_F(Plot, CaptionsAndFooterStandInRows16To18FromColumn11) {
  draw();
  expect_captions(m.vga);
}

TEST_F(Plot, DrawingTwiceGivesTheSameScreen) {
  draw();
  const std::vector<std::uint8_t> first(m.vga.pixels().begin(), m.vga.pixels().end());
  draw_plot();
  EXPECT_TRUE(std::equal(first.begin(), first.end(), m.vga.pixels().begin()));
  // Left as the last label and routines leave it.
  EXPECT_EQ(m.vga.line_style(), line_style_solid);
  EXPECT_EQ(m.vga.colour(), 0);
  EXPECT_EQ(m.vga.text_colour(), 7);
  EXPECT_GT(state.sweep.crank_angle, 180.0);
}

// Pixels of a colour outside the caption rows, where the curves are alone in it.
int curve_pixels(const Vga& vga, int colour) {
  int n = 0;
  for (int y = 0; y < 480; ++y) {
    if (y >= 240 && y < 288)
      continue;
    for (int x = 0; x < 640; ++x) {
      n += vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == colour;
    }
  }
  return n;
}

TEST_F(Plot, AnIncrementOfSevenStopsTheCurvesAt175AndTheGridStillReaches180) {
  draw(2.4, 0.6, 7.0);
  const int last_curve_column = column_of(175.0);
  for (int y = 0; y < 480; ++y) {
    if (y >= 240 && y < 288)
      continue;
    for (int x = last_curve_column + 1; x < 640; ++x) {
      ASSERT_NE(pixel(x, y), 14) << x << "," << y;
      ASSERT_NE(pixel(x, y), 12) << x << "," << y;
    }
  }
  EXPECT_EQ(pixel(column_of(180.0), 150), 15);
}

TEST_F(Plot, AnIncrementAbove180LeavesEachCurveItsFirstPoint) {
  draw(2.4, 0.6, 200.0);
  EXPECT_EQ(curve_pixels(m.vga, 14), 1);
  EXPECT_EQ(curve_pixels(m.vga, 12), 1);
  EXPECT_EQ(pixel(column_of(0.0), row_of(3.0)), 14);
  EXPECT_EQ(pixel(column_of(0.0), row_of(0.0)), 12);
}

TEST_F(Plot, NoCrankDrawsFlatCurvesOnTheBottomEdge) {
  draw(3.0, 0.0, 5.0);
  EXPECT_EQ(row_of(0.0), 479);
  std::set<int> rows;
  for (int y = 0; y < 480; ++y) {
    if (y >= 240 && y < 288)
      continue;
    for (int x = 0; x < 640; ++x) {
      if (pixel(x, y) == 14)
        rows.insert(y);
    }
  }
  EXPECT_EQ(rows, (std::set<int>{row_of(3.0)}));
}

// Its DOMAIN lines: PlotCurves.AShortRodWritesTheDomainLinesOfTwoWholeSweeps.
TEST_F(Plot, AShortRodStillDrawsItsCurve) {
  draw(0.5, 1.0, 5.0);
  EXPECT_GT(curve_pixels(m.vga, 14), 37);
}

TEST_F(Plot, HugeOrNegativeLengthsStillGetTheirFrame) {
  for (const auto& [rod, radius] :
       {std::pair{1e300, 1e300}, std::pair{-2.4, 0.6}, std::pair{1e7, 1.0}}) {
    draw(rod, radius, 5.0);
    EXPECT_EQ(pixel(0, 0), 15) << "L=" << rod;
    EXPECT_EQ(pixel(639, 479), 15) << "L=" << rod;
  }
}

TEST(PlotValueLabel, AValueTooWideForNineColumnsTakesTheEngineeringForm) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"%.1f", 3.0, "3.0"},
      {"%3.1f", -999999.9, "-999999.9"},  // nine columns: as printed
      {"%.1f", 9999999.9, "9999999.9"},
      {"%.1f", 10000000.0, "10.0 E6"},
      {"%3.1f", -1234567.0, "-1.2 E6"},
      {"%.1f", 1.2e30, "1.2 E30"},
      {"%3.1f", -1.2e30, "-1.2 E30"},
      {"%.1f", -1.5e300, "-1.5 E300"},
      {"%.1f", -1.5e302, "-150 E300"},  // fewer decimals until it fits
      {"%3.1f", std::numeric_limits<double>::lowest(), "-180 E306"},
      {"%.1f", std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const Case& c : cases) {
    const std::string text = value_label_text(c.format, c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_LE(text.size(), 9u) << c.value;
  }
}

// The window cannot be set from NaN or an infinity, and every point of the curves has a
// NaN or infinite end: the captions are drawn as always, the curves are left out.
TEST_F(Plot, ANonFiniteLengthDrawsTheCaptionsAndNoCurve) {
  for (const double rod : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    draw(rod, 0.6, 5.0);
    EXPECT_EQ(curve_pixels(m.vga, 14), 0) << rod;
    EXPECT_EQ(curve_pixels(m.vga, 12), 0) << rod;
    expect_captions(m.vga);
  }
}

class Label : public testing::Test {
 protected:
  void SetUp() override {
    m.vga.set_video_mode(video_mode_graphics);
    m.vga.set_window(WindowOrientation::y_down, 0.0, 0.0, 639.0, 479.0);
    // A distinctive top-left corner that each label must put back.
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) {
        m.vga.set_colour(static_cast<std::int16_t>((x + y) % 16));
        m.vga.set_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      }
    }
    m.vga.set_colour(5);
    m.vga.rectangle(Control::fill, 300, 300, 400, 400);
  }
  testing_support::TestMachine m;
};

TEST_F(Label, IsTheTextImageWPlusOneBy17AtTheWorldPointWithTheCornerPutBack) {
  const std::vector<std::uint8_t> before(m.vga.pixels().begin(), m.vga.pixels().end());
  label_w("45", 310.0, 320.0, 7);

  Vga text;
  text.set_video_mode(video_mode_graphics);
  text.set_text_colour(7);
  text.output_text("45");
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int got = m.vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      const bool in_label = x >= 310 && x <= 310 + 16 && y >= 320 && y <= 320 + 16;
      int want = before[static_cast<std::size_t>(y * 640 + x)];
      if (in_label) {
        const int lx = x - 310;
        const int ly = y - 320;
        // The text's cells, then one more column and one more row of colour 0.
        want = lx < 16 && ly < 16
                   ? text.get_pixel(static_cast<std::int16_t>(lx), static_cast<std::int16_t>(ly))
                   : 0;
      }
      ASSERT_EQ(got, want) << x << "," << y;
    }
  }
  EXPECT_EQ(m.vga.colour(), 0);
  EXPECT_EQ(m.vga.text_colour(), 7);
}

}  // namespace
}  // namespace gudgeon

namespace gudgeon {
namespace {

struct CurveCase {
  double rod;
  double radius;
  double step;
};

// Fine and coarse steps, a short rod (DOMAIN lines), negative lengths, no crank, lengths
// far apart, an infinite rod (a refused window, clipped and NaN ends) and a NaN radius.
constexpr CurveCase curve_cases[] = {
    {2.4, 0.6, 5.0},
    {2.4, 0.6, 0.01},
    {2.4, 0.6, 0.0007},
    {0.5, 1.0, 0.05},
    {-2.4, 0.6, 0.3},
    {2.4, -0.6, 0.02},
    {1.0, 1.0, 0.001},
    {0.37, 0.0, 0.1},
    {1e-6, 1e5, 0.01},
    {12345.678, 9.87, 7.0},
    {2.4, 0.6, 200.0},
    {HUGE_VAL, 0.6, 0.1},
    {-HUGE_VAL, 0.6, 0.001},  // every end of both curves clipped
    {2.4, std::numeric_limits<double>::quiet_NaN(), 0.1},
};

struct Drawn {
  std::vector<std::uint8_t> pixels;
  std::string err;
  SweepState sweep;
};

Drawn drawn_with(const CurveCase& c, CurveSegments segments) {
  testing_support::TestMachine m;
  m.machine.cpus = 3;  // the fine steps' curves come in chunks from worker threads
  state.parameters = {c.rod, c.radius, c.step};
  init_display();
  draw_plot(segments);
  // A line from the pen shows where the last curve left it.
  m.vga.set_colour(9);
  m.vga.line_to_w(90.0, 0.0);
  return Drawn{{m.vga.pixels().begin(), m.vga.pixels().end()}, m.err.str(), state.sweep};
}

TEST(PlotCurves, SkippingRepeatedPixelsLeavesTheScreenAndErrorStreamOfThePlainDrawing) {
  for (const CurveCase& c : curve_cases) {
    const Drawn plain = drawn_with(c, CurveSegments::every_segment);
    const Drawn fast = drawn_with(c, CurveSegments::skip_repeated_pixels);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i)
      differing += plain.pixels[i] != fast.pixels[i];
    EXPECT_EQ(differing, 0u) << "L=" << c.rod << " r=" << c.radius << " step=" << c.step;
    EXPECT_EQ(fast.err, plain.err) << "L=" << c.rod << " r=" << c.radius;
    EXPECT_EQ(fast.sweep.crank_angle, plain.sweep.crank_angle);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.sweep.sin_angle),
              std::bit_cast<std::uint64_t>(plain.sweep.sin_angle));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fast.sweep.cos_angle),
              std::bit_cast<std::uint64_t>(plain.sweep.cos_angle));
  }
}

TEST(PlotCurves, AShortRodWritesTheDomainLinesOfTwoWholeSweeps) {
  const CurveCase c{0.5, 1.0, 0.05};
  std::ostringstream one_sweep;
  SweepState sweep;
  run_sweep(Parameters{c.rod, c.radius, c.step}, sweep, one_sweep,
            [](double, const PinPosition&) {});
  ASSERT_NE(one_sweep.str(), "");
  EXPECT_EQ(drawn_with(c, CurveSegments::skip_repeated_pixels).err,
            one_sweep.str() + one_sweep.str());
}

}  // namespace
}  // namespace gudgeon
