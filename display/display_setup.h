// From the console dialogue to the graphics screen: the 640x480 16-colour mode, the
// program's palette, the world window fixed by the two lengths, the mouse, and the box
// and save-under buffer of the pop-up menu. All results land in the program state.
#pragma once

#include <array>
#include <cstdint>

namespace gudgeon {

struct PaletteEntry {
  std::uint16_t blue;
  std::uint16_t green;
  std::uint16_t red;
};

// The program's 16 colours, 6-bit components (0-63).
extern const std::array<PaletteEntry, 16> palette_rgb;

void init_display();
void graphics_mode();
// Packs palette_rgb into state.display.palette_values on the first call, loads it on every call.
void set_palette();

}  // namespace gudgeon
