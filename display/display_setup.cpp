/*
 * Brings up the graphics screen and works out the plot window and menu box that later drawing
 * relies on. init_display runs the steps in a fixed order: the mode switch supplies the screen
 * size used for the menu height, and the window must be set before the menu's image size can be
 * asked for in window coordinates. Results go into state.display and state.menu, and
 * state.parameters must already hold the crank and rod sizes.
 */
#include "display/display_setup.h"

#include <cmath>

#include "driver/program_state.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {

//                                              blue green red
const std::array<PaletteEntry, 16> palette_rgb = {{{0, 0, 0},       // 0 background, boxes
                                                   {63, 37, 0},     // 1
                                                   {42, 63, 0},     // 2
                                                   {48, 48, 0},     // 3
                                                   {0, 37, 63},     // 4
                                                   {37, 0, 63},     // 5
                                                   {0, 47, 54},     // 6 menu text
                                                   {50, 50, 50},    // 7 labels
                                                   {32, 32, 32},    // 8
                                                   {63, 28, 11},    // 9
                                                   {21, 63, 21},    // 10
                                                   {63, 63, 21},    // 11
                                                   {21, 21, 63},    // 12 position from tdc
                                                   {63, 21, 63},    // 13
                                                   {21, 63, 63},    // 14 position from crank centre
                                                   {63, 63, 63}}};  // 15 frame, axes, text

void graphics_mode() {
  Vga& vga = machine().vga;
  vga.set_video_mode(video_mode_graphics);
  vga.set_background_colour(0);
  state.display.video_config = vga.video_configuration();
  // The plot's frame takes the line style in force; this is the one it finds first.
  vga.set_line_style(line_style_solid);
  // Valid only after the mode switch, since the configuration describes the mode in force.
  state.display.screen_width = state.display.video_config.num_x_pixels;
  state.display.screen_height = state.display.video_config.num_y_pixels;
}

void set_palette() {
  auto& values = state.display.palette_values;
  // White is never zero once packed, so a zero entry 15 means this is the first call.
  if (values[15] == 0) {
    for (std::size_t i = 0; i < palette_rgb.size(); ++i) {
      const PaletteEntry& c = palette_rgb[i];
      // Six bits per component, blue highest and red lowest: entry 9, {63, 28, 11}, packs to
      // 0x3F1C0B.
      values[i] = static_cast<std::uint32_t>(c.blue & 0x3F) << 16 |
                  static_cast<std::uint32_t>(c.green & 0x3F) << 8 |
                  static_cast<std::uint32_t>(c.red & 0x3F);
    }
  }
  // Sent on every call, though the table is packed only once.
  machine().vga.remap_all_palette(values);
}

void init_display() {
  DisplayGeometry& d = state.display;
  Menu& menu = state.menu;
  const Parameters& p = state.parameters;

  d.win_left = -20.0;
  d.win_right = 190.0;
  // The height follows the mechanism: crank 2 and rod 6 give a bottom of -0.5 and a top of 9.6, a
  // fifth above their combined length.
  d.win_bottom = p.crank_radius * -0.25;
  d.win_top = (p.crank_radius + p.rod_length) * 1.2;
  graphics_mode();
  set_palette();
  machine().vga.set_window(WindowOrientation::y_up, d.win_left, d.win_bottom, d.win_right,
                           d.win_top);
  mouse_setup();

  d.win_width = std::fabs(d.win_right - d.win_left);
  d.win_height = std::fabs(d.win_top - d.win_bottom);
  d.menu_width = d.win_width * 0.25;
  // Converts 32 pixels to window units: with a height of 10.1 on 480 lines, about 0.673. Starting
  // from a double keeps the division from truncating.
  d.menu_height = 2 * d.win_height * 16 / d.screen_height;
  menu.menu_left = d.win_left;
  menu.menu_top = d.win_top;
  menu.menu_right = menu.menu_left + d.menu_width;
  // Subtracted because y grows upwards in this window.
  menu.menu_bottom = menu.menu_top - d.menu_height;
  menu.menu_shown = 0;

  const std::int32_t size =
      machine().vga.image_size_w(menu.menu_left, menu.menu_top, menu.menu_right, menu.menu_bottom);
  // A size of zero or less leaves an empty buffer; otherwise it is resized and cleared, dropping
  // any earlier image.
  menu.menu_image.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
}

}  // namespace gudgeon
