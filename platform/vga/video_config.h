// The video configuration record of the graphics library: eleven 16-bit fields in the
// library's order. Programs read the first two, the screen size in pixels.
#pragma once

#include <cstdint>

namespace gudgeon {

// Adapter and monitor codes this adapter reports: a VGA with a colour monitor.
inline constexpr std::int16_t video_adapter_vga = 0x0008;
inline constexpr std::int16_t video_monitor_colour = 0x0002;
inline constexpr std::int16_t video_memory_kb = 256;

struct VideoConfig {
  std::int16_t num_x_pixels = 0;
  std::int16_t num_y_pixels = 0;
  std::int16_t num_text_columns = 0;
  std::int16_t num_text_rows = 0;
  std::int16_t num_colours = 0;
  std::int16_t bits_per_pixel = 0;
  std::int16_t num_video_pages = 0;
  std::int16_t mode = 0;
  std::int16_t adapter = 0;
  std::int16_t monitor = 0;
  std::int16_t memory_kb = 0;
};

}  // namespace gudgeon
