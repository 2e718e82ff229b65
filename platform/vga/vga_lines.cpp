// Points, lines and rectangles. Every line, whatever its direction, goes through the one
// Bresenham loop of raster_line, which also applies the line style.
#include "platform/vga/vga.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/vga/pixel_math.h"

namespace gudgeon {

// Draws lines and rectangle borders through one integer loop, and sets, reads and fills pixels.
// The current position is kept twice, rounded for line_to and unrounded for line_to_w; both move
// functions set both copies, so pixel and _w calls can be mixed. Each raster_line call includes
// both end points and starts the line style afresh at bit 15.
void Vga::raster_line(int x0, int y0, int x1, int y1) {
  const std::uint8_t value = drawing_value();
  const int dx = std::abs(x1 - x0);
  // Kept negative so that one error term serves both axes. From (0, 0) to (5, 2) error starts at
  // 3, and the first steps reach (1, 0) and then (2, 1).
  const int dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1;
  const int step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  int bit = 15;
  for (;;) {
    if (line_style_ >> bit & 1)
      plot(x0, y0, value);
    // Gaps use up a style bit too, so the pattern repeats every 16 pixels.
    bit = bit == 0 ? 15 : bit - 1;
    if (x0 == x1 && y0 == y1)
      return;
    // Taken once, before either adjustment, so both tests judge the same error and a diagonal step
    // can move both axes.
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x0 += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y0 += step_y;
    }
  }
}

void Vga::move_to(std::int16_t x, std::int16_t y) {
  position_ = PixelPoint{x, y};
  position_unrounded_ = PixelSpacePoint{static_cast<double>(x), static_cast<double>(y)};
}

void Vga::move_to_w(double x, double y) {
  position_ = view_coordinates(x, y);
  position_unrounded_ = to_pixel_space(x, y);
}

void Vga::line_to(std::int16_t x, std::int16_t y) {
  raster_line(position_.x, position_.y, x, y);
  move_to(x, y);
}

void Vga::line_to_w(double x, double y) {
  // Copied first, because move_to_w overwrites it.
  const PixelSpacePoint from = position_unrounded_;
  const PixelSpacePoint to = to_pixel_space(x, y);
  // The position moves even when NaN or clipping leaves nothing to draw.
  move_to_w(x, y);
  if (std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y))
    return;
  PixelSegment segment{from.x, from.y, to.x, to.y};
  const bool inside = rounds_into_int16(from.x) && rounds_into_int16(from.y) &&
                      rounds_into_int16(to.x) && rounds_into_int16(to.y);
  if (!inside) {
    // Saturating each end on its own would bend the line; cutting it keeps its direction.
    const std::optional<PixelSegment> clipped = clip_to_int16_range(segment);
    if (!clipped)
      return;
    segment = *clipped;
  }
  raster_line(saturate_to_int16(segment.x0), saturate_to_int16(segment.y0),
              saturate_to_int16(segment.x1), saturate_to_int16(segment.y1));
}

void Vga::set_pixel(std::int16_t x, std::int16_t y) {
  plot(x, y, drawing_value());
}

void Vga::set_pixel_w(double x, double y) {
  const PixelPoint p = view_coordinates(x, y);
  set_pixel(p.x, p.y);
}

std::int16_t Vga::get_pixel(std::int16_t x, std::int16_t y) const {
  // flood_fill relies on the negative result to reject a start off the screen.
  if (x < 0 || x >= graphics_width_px || y < 0 || y >= graphics_height_px)
    return -1;
  return pixel_at(x, y);
}

void Vga::rectangle(Control control, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                    std::int16_t y2) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int top = std::min(y1, y2);
  const int bottom = std::max(y1, y2);
  if (control == Control::fill) {
    for (int y = std::max(top, 0); y <= std::min(bottom, graphics_height_px - 1); ++y)
      fill_span(y, left, right, drawing_value());
  } else if (control == Control::border) {
    // Each side is a separate line, so the style restarts at every corner.
    raster_line(left, top, right, top);
    raster_line(right, top, right, bottom);
    raster_line(right, bottom, left, bottom);
    raster_line(left, bottom, left, top);
  }
}

void Vga::rectangle_w(Control control, double x1, double y1, double x2, double y2) {
  const std::optional<PixelPoint> a = view_point(x1, y1);
  const std::optional<PixelPoint> b = view_point(x2, y2);
  if (a && b)
    rectangle(control, a->x, a->y, b->x, b->y);
}

}  // namespace gudgeon
