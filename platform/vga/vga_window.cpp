// The world window: the one mapping from world to pixels (its arithmetic per axis in
// line_end_axis.h) and the one mapping back. Both evaluate their formula in the order
// written, so the corners come out exact.
#include "platform/vga/vga.h"

#include <cmath>
#include <utility>

#include "platform/vga/pixel_math.h"

namespace gudgeon {
namespace {

constexpr double max_column = graphics_width_px - 1;
constexpr double max_row = graphics_height_px - 1;

// A corner pair that spans a finite, non-zero extent; NaN fails every comparison.
bool usable_extent(double low, double high) {
  return std::isfinite(low) && std::isfinite(high) && low < high && std::isfinite(high - low);
}

}  // namespace

bool Vga::set_window(WindowOrientation orientation, double x1, double y1, double x2, double y2) {
  if (x2 < x1)
    std::swap(x1, x2);
  if (y2 < y1)
    std::swap(y1, y2);
  if (!usable_extent(x1, x2) || !usable_extent(y1, y2))
    return false;
  window_ = Window{x1, y1, x2, y2, orientation};
  ends_ = ends_of(window_);
  return true;
}

// Each axis evaluates (v - origin) * cells / extent, or (origin - v) * cells / extent, in
// that order, so the corners come out exact.
LineEndMap Vga::ends_of(const Window& w) {
  using Axis = LineEndAxis;
  const Axis columns(w.x1, w.x2 - w.x1, max_column, Axis::Direction::forward);
  const Axis rows = w.orientation == WindowOrientation::y_up
                        ? Axis(w.y2, w.y2 - w.y1, max_row, Axis::Direction::reversed)
                        : Axis(w.y1, w.y2 - w.y1, max_row, Axis::Direction::forward);
  return LineEndMap(columns, rows);
}

Vga::PixelSpacePoint Vga::to_pixel_space(double x, double y) const {
  return PixelSpacePoint{ends_.columns_.pixel_space(x), ends_.rows_.pixel_space(y)};
}

PixelPoint Vga::view_coordinates(double x, double y) const {
  const PixelSpacePoint p = to_pixel_space(x, y);
  return PixelPoint{saturate_to_int16(p.x), saturate_to_int16(p.y)};
}

std::optional<PixelPoint> Vga::view_point(double x, double y) const {
  const PixelSpacePoint p = to_pixel_space(x, y);
  if (std::isnan(p.x) || std::isnan(p.y))
    return std::nullopt;
  return PixelPoint{saturate_to_int16(p.x), saturate_to_int16(p.y)};
}

Vga::LineEndPixel Vga::line_end_w(double x, double y) const {
  return ends_(x, y);
}

LineEndMap Vga::line_end_map() const {
  return ends_;
}

WorldPoint Vga::window_coordinates(std::int16_t x_px, std::int16_t y_px) const {
  const Window& w = window_;
  const double x = w.x1 + x_px * (w.x2 - w.x1) / max_column;
  const double y = w.orientation == WindowOrientation::y_up ? w.y2 - y_px * (w.y2 - w.y1) / max_row
                                                            : w.y1 + y_px * (w.y2 - w.y1) / max_row;
  return WorldPoint{x, y};
}

}  // namespace gudgeon
