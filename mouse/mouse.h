// Mouse interaction: the one gateway to the mouse driver, its set-up for the graphics
// screen, the wait for one completed click (or Esc), and the pop-up menu with its
// save-under. Results land in the program state (state.mouse, state.click, state.menu).
#pragma once

#include <cstdint>

namespace gudgeon {

// Calls the driver with the function number and three arguments; keeps BX, CX and DX
// as the driver leaves them in state.mouse.
void mouse_call(std::uint16_t function, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx);

// Reset, ranges of the whole screen (to the width and height themselves), mickey ratio
// 8 and 16, pointer to the middle of the screen.
void mouse_setup();

// Returns after one completed click, all buttons released again, or after Esc; fills
// state.click (Esc sets click_buttons only, to 3).
void wait_click();

void show_menu();
void hide_menu();

// One cycle of the release wait: the larger button state is kept (unsigned compare).
constexpr std::uint16_t keep_larger_state(std::uint16_t click_type, std::uint16_t buttons) {
  return buttons > click_type ? buttons : click_type;
}

}  // namespace gudgeon
