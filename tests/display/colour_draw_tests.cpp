/*
 * Draws with the coloured routines on the test machine's screen, then reads pixels, colours and
 * text position back; the main rule tested is that a colour passed to a routine serves for that
 * call alone. The fixture maps one world unit to one pixel with y upwards, so world y lands on row
 * 479 - y, and the tests lean on this when they mix world calls with pixel reads. The routines
 * take no screen argument, so a test prepares m.vga first, calls the routine and then compares
 * what m.vga holds.
 */
#include "display/colour_draw.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

class ColourDraw : public testing::Test {
 protected:
  void SetUp() override {
    m.vga.set_video_mode(video_mode_graphics);
    m.vga.set_window(WindowOrientation::y_up, 0.0, 0.0, 639.0, 479.0);
  }
  int count(int colour) const {
    int n = 0;
    for (const std::uint8_t p : m.vga.pixels())
      n += p == colour;
    return n;
  }
  testing_support::TestMachine m;
};

struct Member {
  const char* name;
  std::function<void()> draw;
  bool uses_text_colour;
};

// Colours 3, 5 and 9 are all different, so a routine that fails to put a colour back leaves a 9
// that the checks see. Both colours are compared for every member: one that writes text must leave
// the drawing colour alone too.
TEST_F(ColourDraw, EveryMemberPutsTheColourInForceBack) {
  const Member members[] = {
      {"text_at", [] { text_at("abc", 3, 4, 9); }, true},
      {"line_w", [] { line_w(10, 10, 100, 50, 9); }, false},
      {"rect_w", [] { rect_w(10, 10, 100, 50, 9, 0); }, false},
      {"rect_w filled", [] { rect_w(10, 10, 100, 50, 9, 1); }, false},
      {"line_px", [] { line_px(1, 2, 30, 40, 9); }, false},
      {"rect_px", [] { rect_px(1, 2, 30, 40, 9, 1); }, false},
      {"fill_px", [] { fill_px(300, 300, 9, 15); }, false},
      {"fill_w", [] { fill_w(300.0, 300.0, 9, 15); }, false},
      {"number_at", [] { number_at(2.5f, 5, 5, 9); }, true},
      {"circle_px", [] { circle_px(100, 100, 20, 9, 0); }, false},
      {"circle_w", [] { circle_w(100.0, 100.0, 20.0, 9, 1); }, false},
      {"point_px", [] { point_px(5, 5, 9); }, false},
      {"point_w", [] { point_w(5.0, 5.0, 9); }, false},
      {"arc_w", [] { arc_w(200.0, 200.0, 230.0, 200.0, 200.0, 230.0, 9); }, false},
      {"tick_w", [] { tick_w('h', 200.0f, 200.0f, 0.01f, 9); }, false},
  };
  for (const Member& member : members) {
    m.vga.set_colour(3);
    m.vga.set_text_colour(5);
    member.draw();
    EXPECT_EQ(m.vga.colour(), 3) << member.name;
    EXPECT_EQ(m.vga.text_colour(), 5) << member.name;
    // Without this check a routine that did nothing would pass, since both colours would be
    // untouched.
    EXPECT_GT(count(9), 0) << member.name << " drew nothing in its colour";
    // The count covers the whole screen, so pixels of 9 left by one member would vouch for the
    // next.
    m.vga.clear_screen(0);
  }
}

TEST_F(ColourDraw, TheNextUnnamedDrawingUsesTheColourFoundBeforeTheCall) {
  m.vga.set_colour(4);
  line_w(0, 0, 50, 0, 11);
  // These two calls count in pixels from the top, so this line lies on row 100, well clear of the
  // first one, which world y 0 puts on row 479.
  m.vga.move_to(0, 100);
  m.vga.line_to(50, 100);
  EXPECT_EQ(m.vga.get_pixel(25, 100), 4);
  EXPECT_EQ(m.vga.get_pixel(25, 479), 11);
}

TEST_F(ColourDraw, RectangleBorderOrFillByTheFlag) {
  rect_w(100, 100, 200, 200, 12, 0);
  EXPECT_EQ(m.vga.get_pixel(100, 379), 12);  // y up: world 100 is row 379
  EXPECT_EQ(m.vga.get_pixel(150, 329), 0);   // inside stays
  // The flag is not a plain 1: 2 and -1 must fill as well. World (150, 150), the middle of the
  // square, is row 479 - 150 = 329.
  for (const std::int16_t flag : {1, 2, -1}) {
    m.vga.clear_screen(0);
    rect_w(100, 100, 200, 200, 12, flag);
    EXPECT_EQ(m.vga.get_pixel(150, 329), 12) << "fill flag " << flag;
  }
}

TEST_F(ColourDraw, RectangleBorderFollowsTheLineStyle) {
  m.vga.set_line_style(line_style_dotted);
  // With both y equal to 10 the border collapses onto one row. Edges drawn over each other out of
  // step would light column 11.
  rect_px(10, 10, 20, 10, 12, 0);
  EXPECT_EQ(m.vga.get_pixel(10, 10), 12);
  EXPECT_EQ(m.vga.get_pixel(11, 10), 0);
  EXPECT_EQ(m.vga.get_pixel(12, 10), 12);
}

TEST_F(ColourDraw, TextAtSetsThePositionBeforeWriting) {
  m.vga.set_text_position(20, 20);
  text_at("X", 1, 1, 15);
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x)
      lit += m.vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 15;
  }
  EXPECT_GT(lit, 0);
  // One character moves the column from 1 to 2: text_at leaves the position behind its text, where
  // text_at_bk puts the old one back.
  EXPECT_EQ(m.vga.text_position(), (TextPosition{1, 2}));
}

TEST_F(ColourDraw, TextOnABackgroundPutsBackgroundColourAndPositionBack) {
  m.vga.set_text_position(7, 9);
  m.vga.set_text_colour(5);
  // Setting a background returns the one it replaces, so a throwaway colour is set just to learn
  // the current one, which goes back before the call under test.
  const std::int32_t background = m.vga.set_background_colour(0x000A0B0C);
  m.vga.set_background_colour(background);
  text_at_bk("hi", 2, 2, 14, 3);
  EXPECT_EQ(m.vga.text_position(), (TextPosition{7, 9}));
  EXPECT_EQ(m.vga.text_colour(), 5);
  EXPECT_EQ(m.vga.palette()[0], static_cast<std::uint32_t>(background));
}

TEST_F(ColourDraw, NumberAtWritesNineSignificantDigitsAndABlank) {
  // "0.333333343 " is 12 cells; the 12th is the blank.
  number_at(1.0f / 3.0f, 1, 1, 15);
  EXPECT_EQ(m.vga.text_position(), (TextPosition{1, 13}));
}

TEST_F(ColourDraw, TickLeavesTheLineStyleSolidAndSpansTheFraction) {
  // tick_w scales its fraction by the window size in state, which this fixture's SetUp does not
  // fill, so the size is set here to match the window given to m.vga.
  state.display.win_width = 639.0;
  state.display.win_height = 479.0;
  m.vga.set_line_style(line_style_dotted);
  tick_w('h', 320.0f, 240.0f, 0.01f, 9);
  EXPECT_EQ(m.vga.line_style(), line_style_solid);
  // Half-length 6.39: from 313.61 to 326.39, pixels 314 to 326, solid.
  EXPECT_EQ(m.vga.get_pixel(313, 239), 0);
  for (int x = 314; x <= 326; ++x)
    EXPECT_EQ(m.vga.get_pixel(static_cast<std::int16_t>(x), 239), 9) << x;
  EXPECT_EQ(m.vga.get_pixel(327, 239), 0);
  m.vga.clear_screen(0);
  tick_w('q', 320.0f, 240.0f, 0.01f, 9);
  EXPECT_EQ(count(9), 0);
}

}  // namespace
}  // namespace gudgeon
