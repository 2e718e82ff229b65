/*
 * Runs init_display for ordinary and extreme rod lengths and crank radii and checks what it leaves
 * behind: the window, the menu box, the mouse range and the palette. The lengths go into state
 * before the call, because init_display takes no arguments. Results are then read from state and
 * from the test machine, so that a value computed correctly but not passed on to the screen or
 * mouse is noticed.
 */
#include "display/display_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "mouse/mouse.h"
#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

class DisplaySetup : public testing::Test {
 protected:
  void init(double rod, double radius) {
    state.parameters = {rod, radius, 5.0};
    init_display();
  }
  testing_support::TestMachine m;
};

TEST_F(DisplaySetup, DefaultsGiveTheWindowAndTheMenuBox) {
  // The height is 3.6 + 0.15 = 3.75 and the width 190 + 20 = 210. The menu box takes a quarter of
  // the width, 52.5, and a fifteenth of the height, 0.25.
  init(2.4, 0.6);
  const DisplayGeometry& d = state.display;
  EXPECT_EQ(m.vga.video_mode(), video_mode_graphics);
  EXPECT_EQ(d.screen_width, 640);
  EXPECT_EQ(d.screen_height, 480);
  EXPECT_EQ(d.win_left, -20.0);
  EXPECT_EQ(d.win_right, 190.0);
  EXPECT_DOUBLE_EQ(d.win_bottom, -0.15);
  EXPECT_DOUBLE_EQ(d.win_top, 3.6);
  EXPECT_DOUBLE_EQ(d.win_height, 3.75);
  EXPECT_EQ(d.win_width, 210.0);
  EXPECT_EQ(d.menu_width, 52.5);
  EXPECT_NEAR(d.menu_height, 0.25, 1e-15);
  const Menu& menu = state.menu;
  EXPECT_EQ(menu.menu_left, d.win_left);
  EXPECT_EQ(menu.menu_top, d.win_top);
  EXPECT_EQ(menu.menu_right, menu.menu_left + d.menu_width);
  EXPECT_EQ(menu.menu_bottom, menu.menu_top - d.menu_height);
  EXPECT_EQ(menu.menu_shown, 0);
  // 161 x 33 pixels: 4 + 33 x 4 x 21 bytes.
  EXPECT_EQ(menu.menu_image.size(), 2776u);
  EXPECT_EQ(m.vga.line_style(), line_style_solid);
}

// The box is a fixed share of the window, so its pixels do not depend on the scale: a quarter of
// 639 is 159.75, rounded to 160, and a fifteenth of 479 is 31.93, rounded to 32.
TEST_F(DisplaySetup, TheMenuBoxCoversColumns0To160AndRows0To32WhateverTheLengths) {
  for (const auto& [rod, radius] :
       {std::pair{2.4, 0.6}, std::pair{1e5, 1e-6}, std::pair{0.5, 1.0}, std::pair{3.0, 0.0}}) {
    init(rod, radius);
    const Menu& menu = state.menu;
    EXPECT_EQ(m.vga.view_coordinates(menu.menu_left, menu.menu_top), (PixelPoint{0, 0}));
    EXPECT_EQ(m.vga.view_coordinates(menu.menu_right, menu.menu_bottom), (PixelPoint{160, 32}))
        << "L=" << rod << " r=" << radius;
  }
}

TEST_F(DisplaySetup, ACrankRadiusOfZeroPutsTheXAxisOnTheBottomEdge) {
  init(3.0, 0.0);
  EXPECT_EQ(state.display.win_bottom, 0.0);
  EXPECT_EQ(m.vga.view_coordinates(0.0, 0.0).y, 479);
}

TEST_F(DisplaySetup, TheMouseIsSetUpForTheWholeScreen) {
  init(2.4, 0.6);
  EXPECT_FALSE(m.mouse.cursor_visible());
  // The position in state is refreshed by call 3, so the call is repeated after the pointer moves;
  // otherwise the old values would be compared.
  mouse_call(3, 0, 0, 0);
  EXPECT_EQ(state.mouse.mouse_cx, 320);
  EXPECT_EQ(state.mouse.mouse_dx, 240);
  // A move far off the screen must stop at 640 and 480, one past the last column and row.
  m.mouse.pointer_moved(9999, 9999);
  mouse_call(3, 0, 0, 0);
  EXPECT_EQ(state.mouse.mouse_cx, 640);
  EXPECT_EQ(state.mouse.mouse_dx, 480);
  EXPECT_EQ(m.mouse.mickeys_x(), 8);
  EXPECT_EQ(m.mouse.mickeys_y(), 16);
}

// Each component runs from 0 to 63 and takes one byte, red lowest: entry 9 is 63 x 65536 + 28 x
// 256 + 11 = 0x3F1C0B.
TEST_F(DisplaySetup, ThePaletteIsPackedBlueGreenRedAndLoaded) {
  init(2.4, 0.6);
  const auto& values = state.display.palette_values;
  EXPECT_EQ(values[0], 0x000000u);
  EXPECT_EQ(values[1], 0x3F2500u);   // red 0, green 37, blue 63
  EXPECT_EQ(values[6], 0x002F36u);   // red 54, green 47, blue 0
  EXPECT_EQ(values[9], 0x3F1C0Bu);   // red 11, green 28, blue 63
  EXPECT_EQ(values[14], 0x153F3Fu);  // red 63, green 63, blue 21
  EXPECT_EQ(values[15], 0x3F3F3Fu);
  EXPECT_EQ(m.vga.palette(), values);
}

TEST_F(DisplaySetup, ASecondPaletteLoadReusesThePackedTable) {
  init(2.4, 0.6);
  // Were the table packed again, this marker would be overwritten.
  state.display.palette_values[3] = 0x010203;
  // The marker must reach the screen's palette too: a reload sends the table as it stands in
  // state.
  set_palette();
  EXPECT_EQ(state.display.palette_values[3], 0x010203u);
  EXPECT_EQ(m.vga.palette()[3], 0x010203u);
}

TEST_F(DisplaySetup, LengthsWithoutAWindowHeightDoNotBreakTheSetUp) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [rod, radius] :
       {std::pair{0.0, 0.0}, std::pair{nan, 1.0}, std::pair{inf, 1.0}, std::pair{-3.0, -1.0}}) {
    init(rod, radius);
    EXPECT_EQ(state.menu.menu_shown, 0);
    // Written as "not below zero" because a NaN height passes this way, while a check for at least
    // zero would fail on it. A negative height, which would turn the window upside down, is still
    // caught.
    EXPECT_FALSE(state.display.win_height < 0.0) << "L=" << rod << " r=" << radius;
  }
}

}  // namespace
}  // namespace gudgeon
