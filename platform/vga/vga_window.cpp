// The world window: the one mapping from world to pixels and the one mapping back. Both
// evaluate their formula in the order written, so the corners come out exact.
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
  return true;
}

Vga::PixelSpacePoint Vga::to_pixel_space(double x, double y) const {
  const Window& w = window_;
  const double column = (x - w.x1) * max_column / (w.x2 - w.x1);
  const double row = w.orientation == WindowOrientation::y_up
                         ? (w.y2 - y) * max_row / (w.y2 - w.y1)
                         : (y - w.y1) * max_row / (w.y2 - w.y1);
  return PixelSpacePoint{column, row};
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

namespace {

// saturate_to_int16's rounding (halves away from zero) for a value known to round into the
// 16-bit range, without a library call: the plot asks this for every point of its curves.
// The fraction is exact, since the truncated value shares the value's leading bits.
std::int16_t round_in_range(double value) {
  const auto whole = static_cast<int>(value);
  const double fraction = value - whole;
  return static_cast<std::int16_t>(whole + (fraction >= 0.5) - (fraction <= -0.5));
}

// Exactly the values whose rounding (halves away from zero) lies in -32768..32767.
bool rounds_in_range(double value) {
  return value > -32768.5 && value < 32767.5;
}

}  // namespace

Vga::LineEndPixel Vga::line_end_w(double x, double y) const {
  const PixelSpacePoint p = to_pixel_space(x, y);
  if (std::isnan(p.x) || std::isnan(p.y))
    return LineEndPixel{};
  if (!rounds_in_range(p.x) || !rounds_in_range(p.y))
    return LineEndPixel{LineEnd::clipped, PixelPoint{}};
  return LineEndPixel{LineEnd::exact, PixelPoint{round_in_range(p.x), round_in_range(p.y)}};
}

WorldPoint Vga::window_coordinates(std::int16_t x_px, std::int16_t y_px) const {
  const Window& w = window_;
  const double x = w.x1 + x_px * (w.x2 - w.x1) / max_column;
  const double y = w.orientation == WindowOrientation::y_up ? w.y2 - y_px * (w.y2 - w.y1) / max_row
                                                            : w.y1 + y_px * (w.y2 - w.y1) / max_row;
  return WorldPoint{x, y};
}

}  // namespace gudgeon
