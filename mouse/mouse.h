// Mouse interaction: the one gateway to the mouse driver, its set-up for the graphics
// screen, the wait for one completed click (or Esc), and the pop-up menu with its
// save-under. Results land in the program state (state.mouse, state.click, state.menu).
#pragma once

#include <cstdint>

namespace gudgeon {

// Mouse-driver function numbers.
inline constexpr std::uint16_t mouse_reset = 0;
inline constexpr std::uint16_t mouse_show_cursor = 1;
inline constexpr std::uint16_t mouse_hide_cursor = 2;
inline constexpr std::uint16_t mouse_read = 3;  // position and buttons
inline constexpr std::uint16_t mouse_move_cursor = 4;
inline constexpr std::uint16_t mouse_horizontal_range = 7;
inline constexpr std::uint16_t mouse_vertical_range = 8;
inline constexpr std::uint16_t mouse_mickey_ratio = 15;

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
