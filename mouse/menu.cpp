#include "display/colour_draw.h"
#include "driver/program_state.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr std::int16_t menu_text_colour = 6;
constexpr std::int16_t menu_box_colour = 0;

}  // namespace

void show_menu() {
  Menu& menu = state.menu;
  // The cursor is off while the area is saved and drawn over, so its image is never
  // part of what hide_menu puts back.
  mouse_call(mouse_hide_cursor, 0, 0, 0);
  machine().vga.get_image_w(menu.menu_left, menu.menu_top, menu.menu_right, menu.menu_bottom,
                            menu.menu_image);
  rect_w(menu.menu_left, menu.menu_top, menu.menu_right, menu.menu_bottom, menu_box_colour, 1);
  text_at("Exit (RL or Esc)", 1, 1, menu_text_colour);
  text_at("Toggle menu (R)", 2, 1, menu_text_colour);
  mouse_call(mouse_read, 0, 0, 0);
  menu.menu_mouse_x = state.mouse.mouse_cx;
  menu.menu_mouse_y = state.mouse.mouse_dx;
  mouse_call(mouse_show_cursor, 0, 0, 0);
  menu.menu_shown = 1;
}

void hide_menu() {
  Menu& menu = state.menu;
  mouse_call(mouse_hide_cursor, 0, 0, 0);
  machine().vga.put_image_w(menu.menu_left, menu.menu_top, menu.menu_image, PutAction::pset);
  mouse_call(mouse_move_cursor, 0, menu.menu_mouse_x, menu.menu_mouse_y);
  mouse_call(mouse_show_cursor, 0, 0, 0);
  menu.menu_shown = 0;
}

}  // namespace gudgeon
