#include "driver/click_dispatch.h"

#include <cstdio>
#include <string>

#include "display/colour_draw.h"
#include "display/number_fit.h"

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
  // What fits between column 60 and the screen's right edge; a wider read-out would wrap
  // onto row 3 and be read with a wrong magnitude, so a coordinate too wide for it takes
  // the engineering form.
  constexpr std::size_t columns = 80 - column + 1;
  text_at(std::string(columns, ' '), row, column, colour);
  const auto fit = [](double value, std::size_t width) {
    return fit_number(value, "%+6.2f", width, 2, PlusSign::shown);
  };
  std::string x = fit(state.click.click_x, columns);
  std::string y = fit(state.click.click_y, columns);
  if (x.size() + 1 + y.size() > columns) {
    // x keeps its printed form where it leaves y room for an engineering form (at most
    // 10 characters); y takes what is left.
    if (x.size() > columns / 2)
      x = fit(state.click.click_x, columns / 2);
    y = fit(state.click.click_y, columns - x.size() - 1);
  }
  std::snprintf(state.coord_text.data(), state.coord_text.size(), "%s,%s", x.c_str(), y.c_str());
  text_at(state.coord_text.data(), row, column, colour);
}

}  // namespace gudgeon
