// Whole-screen helpers of the adapter tests: the set of pixels that differ from 0, and a
// screen painted in one value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "platform/vga/vga.h"

namespace gudgeon::test {

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

inline PixelSet lit_pixels(const Vga& vga) {
  PixelSet lit;
  for (int y = 0; y < graphics_height_px; ++y) {
    for (int x = 0; x < graphics_width_px; ++x) {
      if (vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) != 0)
        lit.emplace(x, y);
    }
  }
  return lit;
}

inline long count_value(const Vga& vga, std::uint8_t value) {
  return std::count(vga.pixels().begin(), vga.pixels().end(), value);
}

inline void paint_screen(Vga& vga, std::int16_t value) {
  const std::int16_t previous = vga.set_colour(value);
  vga.rectangle(Control::fill, 0, 0, graphics_width_px - 1, graphics_height_px - 1);
  vga.set_colour(previous);
}

inline Vga graphics_screen() {
  Vga vga;
  vga.set_video_mode(video_mode_graphics);
  return vga;
}

}  // namespace gudgeon::test
