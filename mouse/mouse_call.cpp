/*
 * Each driver call here overwrites state.mouse with the registers that come back, so a reading
 * lasts only until the next call; set-up is a fixed run of such calls.
 */
#include "driver/program_state.h"
#include "mouse/mouse.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"

namespace gudgeon {

void mouse_call(std::uint16_t function, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  const MouseRegisters out = machine().mouse.call({function, bx, cx, dx});
  state.mouse.mouse_bx = out.bx;
  state.mouse.mouse_cx = out.cx;
  state.mouse.mouse_dx = out.dx;
}

void mouse_setup() {
  const auto width = static_cast<std::uint16_t>(state.display.screen_width);
  const auto height = static_cast<std::uint16_t>(state.display.screen_height);
  // Goes first: a reset restores the driver's defaults and would undo the ranges and ratio set
  // below.
  mouse_call(mouse_reset, 0, 0, 0);
  // The ranges end at the width and height themselves, one beyond the last pixel.
  mouse_call(mouse_horizontal_range, 0, 0, width);
  mouse_call(mouse_vertical_range, 0, 0, height);
  mouse_call(mouse_mickey_ratio, 0, 8, 16);
  // On a 640 by 350 screen this is 320, 175.
  mouse_call(mouse_move_cursor, 0, static_cast<std::uint16_t>(state.display.screen_width / 2),
             static_cast<std::uint16_t>(state.display.screen_height / 2));
}

}  // namespace gudgeon
