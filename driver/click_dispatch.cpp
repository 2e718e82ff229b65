#include "driver/click_dispatch.h"

#include <cstdio>

#include "display/colour_draw.h"

namespace gudgeon {
namespace {

constexpr std::uint16_t left_button = 1;
constexpr std::uint16_t right_button = 2;
constexpr std::uint16_t left_and_right = 3;  // also Esc

}  // namespace

ClickAction dispatch_click(const ClickRecord& click, const Menu& menu) {
  switch (click.click_buttons) {
    case left_button: {
      // The box sits in the top-left corner of the window, so its left and top edges
      // hold for every point of the screen.
      const bool in_menu = menu.menu_shown != 0 && click.click_x <= menu.menu_right &&
                           click.click_y >= menu.menu_bottom;
      if (in_menu && click.click_row == 1)
        return ClickAction::exit;
      if (in_menu && click.click_row == 2)
        return ClickAction::hide_menu;
      return ClickAction::show_read_out;
    }
    case right_button:
      return menu.menu_shown != 0 ? ClickAction::hide_menu : ClickAction::show_menu;
    case left_and_right:
      return ClickAction::exit;
    default:
      return ClickAction::ring_bell;
  }
}

void show_read_out() {
  constexpr std::int16_t row = 2;
  constexpr std::int16_t column = 60;
  constexpr std::int16_t colour = 15;
  text_at("               ", row, column, colour);
  // Bounded to the buffer: only world y beyond about 1e67 could reach its end.
  std::snprintf(state.coord_text.data(), state.coord_text.size(), "%+6.2f,%+6.2f",
                state.click.click_x, state.click.click_y);
  text_at(state.coord_text.data(), row, column, colour);
}

}  // namespace gudgeon
