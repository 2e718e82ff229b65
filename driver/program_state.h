// Program-wide state: every value that outlives one routine call, under its own name.
// The routines communicate through these records; each field has exactly one writing
// module (two for menu_shown), named in its comment, and everything starts at zero.
// Tests reset the whole state with `state = ProgramState{}`.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kinematics/sweep_state.h"
#include "platform/vga/video_config.h"

namespace gudgeon {

// The last click. Written by mouse (wait_click); Esc sets click_buttons only.
struct ClickRecord {
  std::uint16_t click_buttons = 0;  // largest button state held: 1 left, 2 right, 4 middle; 3 Esc
  std::uint16_t click_row = 0;      // text row of the release point, 1-based
  double click_x = 0.0;             // world x of the release point
  double click_y = 0.0;             // world y of the release point
};

// Results of the last mouse-driver call. Written by mouse (mouse_call).
struct MouseResults {
  std::uint16_t mouse_bx = 0;  // BX: button state, bit 0 left, bit 1 right, bit 2 middle
  std::uint16_t mouse_cx = 0;  // CX: pointer pixel column
  std::uint16_t mouse_dx = 0;  // DX: pointer pixel row
};

// The pop-up menu. Geometry and image buffer written by display (init_display); the
// shown flag by display (cleared at set-up) and mouse (show_menu, hide_menu); the pointer
// position by mouse (show_menu).
struct Menu {
  std::uint8_t menu_shown = 0;           // 1 exactly while the menu is on screen
  double menu_left = 0.0;                // world x
  double menu_right = 0.0;               // world x
  double menu_top = 0.0;                 // world y
  double menu_bottom = 0.0;              // world y
  std::vector<std::uint8_t> menu_image;  // save-under of the box; empty if not obtained
  std::uint16_t menu_mouse_x = 0;        // pixels; pointer column when last shown
  std::uint16_t menu_mouse_y = 0;        // pixels; pointer row when last shown
};

// Screen, world window and menu box sizes. Written by display (init_display, graphics_mode).
struct DisplayGeometry {
  std::int16_t screen_width = 0;                   // pixels (640)
  std::int16_t screen_height = 0;                  // pixels (480)
  double win_left = 0.0;                           // world x of pixel column 0
  double win_right = 0.0;                          // world x of the last column
  double win_bottom = 0.0;                         // world y of the last row
  double win_top = 0.0;                            // world y of pixel row 0
  double win_width = 0.0;                          // world units, never negative
  double win_height = 0.0;                         // world units, never negative
  double menu_width = 0.0;                         // world units
  double menu_height = 0.0;                        // world units
  VideoConfig video_config;                        // as the graphics library reported it
  std::array<std::uint32_t, 16> palette_values{};  // packed 0x00BBGGRR, 6-bit components
};

// The text screen as found at start. Written by display (save_text_screen).
struct SavedTextScreen {
  std::uint16_t saved_page = 0;          // active display page, low byte
  std::uint16_t saved_cursor = 0;        // row in the high byte, column in the low, from 0
  std::uint16_t saved_cursor_shape = 0;  // start scan line high byte, end scan line low byte
  std::array<std::uint8_t, 4000> saved_screen{};  // 25 rows x 80 cells of character, attribute
};

struct ProgramState {
  Parameters parameters;
  SweepState sweep;
  ClickRecord click;
  MouseResults mouse;
  Menu menu;
  DisplayGeometry display;
  SavedTextScreen text_screen;
  std::int16_t saved_colour = 0;      // colour in force before a colour-wrapped routine; display
  std::array<char, 80> coord_text{};  // click read-out, 79 characters at most; driver
};

// The one instance, alive for the whole process.
inline ProgramState state;

// Names shared between modules.
inline constexpr const char* report_name = "TOLM.OUT";

}  // namespace gudgeon
