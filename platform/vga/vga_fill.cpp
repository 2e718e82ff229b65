// Flood fill, scanline by scanline with an explicit stack of seeds, so that a full screen
// costs no recursion. Visited pixels are tracked apart from their colour: the fill colour
// may already occur inside the region, or be the boundary colour itself.
#include "platform/vga/vga.h"

#include <utility>
#include <vector>

namespace gudgeon {

void Vga::flood_fill(std::int16_t x, std::int16_t y, std::int16_t boundary) {
  if (get_pixel(x, y) < 0)
    return;
  const auto edge = static_cast<std::uint8_t>(boundary & 0x0F);
  if (pixel_at(x, y) == edge)
    return;
  const std::uint8_t value = drawing_value();
  std::vector<bool> visited(pixels_.size(), false);
  const auto index = [](int px, int py) {
    return static_cast<std::size_t>(py) * graphics_width_px + static_cast<std::size_t>(px);
  };
  const auto open = [&](int px, int py) {
    return !visited[index(px, py)] && pixel_at(px, py) != edge;
  };

  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [seed_x, seed_y] = seeds.back();
    seeds.pop_back();
    if (!open(seed_x, seed_y))
      continue;
    int left = seed_x;
    int right = seed_x;
    while (left > 0 && open(left - 1, seed_y))
      --left;
    while (right < graphics_width_px - 1 && open(right + 1, seed_y))
      ++right;
    for (int px = left; px <= right; ++px)
      visited[index(px, seed_y)] = true;
    fill_span(seed_y, left, right, value);
    // One seed per open run of the rows above and below the span.
    for (const int row : {seed_y - 1, seed_y + 1}) {
      if (row < 0 || row >= graphics_height_px)
        continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool here = open(px, row);
        if (here && !in_run)
          seeds.emplace_back(px, row);
        in_run = here;
      }
    }
  }
}

void Vga::flood_fill_w(double x, double y, std::int16_t boundary) {
  // NaN maps to the lowest coordinate, off the screen, so it fills nothing.
  const PixelPoint p = view_coordinates(x, y);
  flood_fill(p.x, p.y, boundary);
}

}  // namespace gudgeon
