#include <gtest/gtest.h>

#include <string>

#include "driver/click_dispatch.h"
#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

class ReadOut : public testing::Test {
 protected:
  void SetUp() override { m.vga.set_video_mode(video_mode_graphics); }
  std::string show(double x, double y) {
    state.click.click_x = x;
    state.click.click_y = y;
    show_read_out();
    return state.coord_text.data();
  }
  // Whether the text cell (1-based row and column) has any pixel in colour 15.
  bool cell_lit(int row, int column) const {
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
      for (int x = (column - 1) * 8; x < column * 8; ++x) {
        if (m.vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 15)
          return true;
      }
    }
    return false;
  }
  testing_support::TestMachine m;
};

TEST_F(ReadOut, FormatsBothCoordinatesWithSignAndTwoDecimals) {
  struct Case {
    double x, y;
    const char* text;
  };
  const Case cases[] = {
      {-20.0, -0.15, "-20.00, -0.15"}, {190.0, 3.6, "+190.00, +3.60"},
      {5.0, -0.004, " +5.00, -0.00"},  // a negative value rounding to zero keeps its sign
      {0.0, 0.0, " +0.00, +0.00"},     {190.0, -1234.56, "+190.00,-1234.56"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(c.x, c.y), c.text);
  }
}

TEST_F(ReadOut, IsWrittenAtRow2Column60InWhite) {
  show(90.0, 1.5);
  EXPECT_TRUE(cell_lit(2, 60));
  EXPECT_FALSE(cell_lit(2, 59));
  EXPECT_FALSE(cell_lit(1, 60));
  EXPECT_FALSE(cell_lit(3, 60));
}

TEST_F(ReadOut, ANarrowReadOutLeavesNothingOfAWiderOneBefore) {
  // Each wide one reaches a column that the narrow one after it does not.
  const struct {
    double x, y;
    int last_column;
  } wide[] = {
      {190.0, -1234.56, 75},      // "+190.00,-1234.56"
      {90.0, 1.2e30, 75},         // "+90.00,+1.20 E30"
      {-1e300, -1e300, 80},       // "-1.00 E300,-1.00 E300", to the right edge
      {190.0, -123456789.0, 80},  // "+190.00,-123456789.00"
  };
  for (const auto& w : wide) {
    SCOPED_TRACE(testing::Message() << w.x << ", " << w.y);
    show(w.x, w.y);
    ASSERT_TRUE(cell_lit(2, w.last_column));
    EXPECT_EQ(show(5.0, 1.0), " +5.00, +1.00");
    for (int column = 73; column <= 80; ++column)
      EXPECT_FALSE(cell_lit(2, column)) << "column " << column;
    EXPECT_TRUE(cell_lit(2, 72));  // the narrow one itself is there
  }
}

TEST_F(ReadOut, ACoordinateTooWideForTheRowTakesTheEngineeringForm) {
  struct Case {
    double x, y;
    const char* text;
  };
  // Up to column 80, 21 characters; what fits there is shown as before.
  const Case cases[] = {
      {190.0, -123456789.0, "+190.00,-123456789.00"},
      {190.0, 1234567890.0, "+190.00,+1.23 E9"},
      {90.0, 1.2e30, "+90.00,+1.20 E30"},
      {1.0, 1e100, " +1.00,+10.00 E99"},
      {190.0, -9.999999e305, "+190.00,-1.00 E306"},  // 999.9999 rounds to the next power
      {190.0, -1.5e300, "+190.00,-1.50 E300"},
      {1e16, 1.0, "+10.00 E15, +1.00"},  // x gives way so that y keeps a place
      {-1e300, -1e300, "-1.00 E300,-1.00 E300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(c.x, c.y), c.text) << c.y;
    EXPECT_FALSE(cell_lit(3, 1)) << c.y << ": wrapped onto row 3";
  }
}

}  // namespace
}  // namespace gudgeon
