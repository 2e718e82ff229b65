#include "driver/program_state.h"
#include "mouse/mouse.h"
#include "platform/console/keyboard.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr std::uint16_t esc_buttons = 3;

}  // namespace

void wait_click() {
  mouse_call(mouse_show_cursor, 0, 0, 0);

  // The press: a waiting Esc read in the same cycle wins over the buttons.
  for (;;) {
    mouse_call(mouse_read, 0, 0, 0);
    Keyboard& keyboard = machine().keyboard;
    if (keyboard.key_waiting() && keyboard.read_key() == escape_key) {
      state.click.click_buttons = esc_buttons;
      return;
    }
    if (state.mouse.mouse_bx != 0)
      break;
  }

  // The release: keys wait for the next click wait.
  std::uint16_t click_type = state.mouse.mouse_bx;
  do {
    mouse_call(mouse_read, 0, 0, 0);
    click_type = keep_larger_state(click_type, state.mouse.mouse_bx);
  } while (state.mouse.mouse_bx != 0);

  state.click.click_buttons = click_type;
  state.click.click_row = static_cast<std::uint16_t>(state.mouse.mouse_dx / 16 + 1);
  const WorldPoint at =
      machine().vga.window_coordinates(static_cast<std::int16_t>(state.mouse.mouse_cx),
                                       static_cast<std::int16_t>(state.mouse.mouse_dx));
  state.click.click_x = at.x;
  state.click.click_y = at.y;
}

}  // namespace gudgeon
