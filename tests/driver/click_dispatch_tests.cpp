/*
 * Checks dispatch_click as a table: a button mask, a text row, a position and the menu's state go
 * in, and one ClickAction comes out. In the mask 1 is left, 2 is right and 4 is middle; sums are
 * buttons held together. Middle outranks the others, left with right exits, right alone toggles
 * the menu, and left alone depends on the box and the row.
 */
#include "driver/click_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gudgeon {
namespace {

// The default window's menu box: x from -20 to 32.5, y from 3.6 down to 3.35.
Menu default_menu(bool shown) {
  Menu menu;
  menu.menu_shown = shown ? 1 : 0;
  menu.menu_left = -20.0;
  menu.menu_right = 32.5;
  // y grows upwards, so the top is the larger number, and 3.4 and 3.5 lie inside the box.
  menu.menu_top = 3.6;
  menu.menu_bottom = 3.35;
  return menu;
}

ClickRecord click(std::uint16_t buttons, std::uint16_t row, double x, double y) {
  return {buttons, row, x, y};
}

struct DispatchCase {
  const char* name;
  ClickRecord click;
  bool menu_shown;
  ClickAction action;
};

TEST(ClickDispatch, FollowsTheTableOfButtonsMenuAndRows) {
  const double inside_x = 0.0;
  const double inside_y = 3.5;
  // The row counts only inside a shown box: row 1 exits at x = 0 but gives a read-out one double
  // beyond 32.5, so even a tiny tolerance at that edge would fail here. The left side has no
  // limit, which is why x = -25 still exits.
  const DispatchCase cases[] = {
      {"left outside the box", click(1, 10, 90.0, 1.0), true, ClickAction::show_read_out},
      {"left in the box, row 1", click(1, 1, inside_x, inside_y), true, ClickAction::exit},
      {"left in the box, row 2", click(1, 2, inside_x, 3.4), true, ClickAction::hide_menu},
      {"left in the box area with the menu hidden", click(1, 1, inside_x, inside_y), false,
       ClickAction::show_read_out},
      {"left on the right edge, inclusive", click(1, 2, 32.5, 3.4), true, ClickAction::hide_menu},
      {"left on the bottom edge, inclusive", click(1, 2, 0.0, 3.35), true, ClickAction::hide_menu},
      {"left just right of the box", click(1, 1, std::nextafter(32.5, 99.0), inside_y), true,
       ClickAction::show_read_out},
      {"left just below the box", click(1, 2, 0.0, std::nextafter(3.35, 0.0)), true,
       ClickAction::show_read_out},
      {"left left of the window still counts as in the box", click(1, 1, -25.0, inside_y), true,
       ClickAction::exit},
      {"right with the menu shown", click(2, 5, 90.0, 1.0), true, ClickAction::hide_menu},
      {"right with the menu hidden", click(2, 5, 90.0, 1.0), false, ClickAction::show_menu},
      {"right on the menu's first row", click(2, 1, inside_x, inside_y), true,
       ClickAction::hide_menu},
      {"left and right", click(3, 5, 90.0, 1.0), false, ClickAction::exit},
      {"left and right on the menu", click(3, 1, inside_x, inside_y), true, ClickAction::exit},
      {"middle", click(4, 5, 90.0, 1.0), true, ClickAction::ring_bell},
      {"middle and left", click(5, 1, inside_x, inside_y), true, ClickAction::ring_bell},
      {"middle and right", click(6, 5, 90.0, 1.0), false, ClickAction::ring_bell},
      {"all three", click(7, 5, 90.0, 1.0), true, ClickAction::ring_bell},
  };
  for (const DispatchCase& c : cases) {
    EXPECT_EQ(dispatch_click(c.click, default_menu(c.menu_shown)), c.action) << c.name;
  }
}

TEST(ClickDispatch, ANanCoordinateIsNeverInsideTheBox) {
  // Row 1 would give exit if the click counted as inside. Comparisons with NaN are false, so the
  // code has to ask whether the point is inside; negating a test for outside would let NaN in.
  EXPECT_EQ(dispatch_click(click(1, 1, NAN, 3.5), default_menu(true)), ClickAction::show_read_out);
  EXPECT_EQ(dispatch_click(click(1, 1, 0.0, NAN), default_menu(true)), ClickAction::show_read_out);
}

}  // namespace
}  // namespace gudgeon
