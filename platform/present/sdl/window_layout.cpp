/*
 * Places the 640 x 480 image on a drawing surface at a whole-number scale and converts between
 * pointer positions and framebuffer pixels. layout_window works out the scale and offsets; the
 * rectangles and both conversions read them, so they agree only when given the same layout. Window
 * units and surface pixels may differ in size, so each conversion passes through surface pixels.
 * nearest_pixel_sampling stands apart and depends on the scale alone.
 */
#include "platform/present/sdl/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace gudgeon {
namespace {

constexpr int framebuffer_width_px = 640;
constexpr int framebuffer_height_px = 480;

// Rounds towards minus infinity, so that positions left of or above the image fall on
// negative pixels instead of pixel 0.
std::int64_t floor_div(std::int64_t numerator, std::int64_t denominator) {
  // Division in C++ truncates towards zero, so -1 / 2 gives 0; the correction below makes it -1.
  const std::int64_t quotient = numerator / denominator;
  const bool inexact = quotient * denominator != numerator;
  return inexact && ((numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

int saturate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Both directions must have room for the doubled image: 1280 x 960 gives 2, 1280 x 900 gives 1.
int initial_window_scale(int usable_width, int usable_height) {
  return usable_width >= 2 * framebuffer_width_px && usable_height >= 2 * framebuffer_height_px ? 2
                                                                                                : 1;
}

WindowLayout layout_window(int surface_width_px, int surface_height_px, int window_width,
                           int window_height) {
  WindowLayout layout;
  layout.surface_width_px = std::max(surface_width_px, 0);
  layout.surface_height_px = std::max(surface_height_px, 0);
  // A window size that is not positive falls back to the surface size, and never below 1, because
  // to_framebuffer divides by it.
  layout.window_width = window_width > 0 ? window_width : std::max(layout.surface_width_px, 1);
  layout.window_height = window_height > 0 ? window_height : std::max(layout.surface_height_px, 1);
  // The tighter direction decides: 1920 x 1080 allows 3 across but 2 down, so the scale is 2. A
  // surface smaller than the image keeps scale 1.
  layout.scale = std::max(1, std::min(layout.surface_width_px / framebuffer_width_px,
                                      layout.surface_height_px / framebuffer_height_px));
  // Centres the image: 1920 x 1080 at scale 2 gives offsets 320 and 60. They turn negative when
  // the surface is too small, and the image is then cropped on both sides.
  layout.offset_x_px = (layout.surface_width_px - framebuffer_width_px * layout.scale) / 2;
  layout.offset_y_px = (layout.surface_height_px - framebuffer_height_px * layout.scale) / 2;
  return layout;
}

SurfaceRect image_rect(const WindowLayout& layout) {
  return {layout.offset_x_px, layout.offset_y_px, framebuffer_width_px * layout.scale,
          framebuffer_height_px * layout.scale};
}

std::vector<SurfaceRect> letterbox_bars(const WindowLayout& layout) {
  const int width = layout.surface_width_px;
  const int height = layout.surface_height_px;
  const SurfaceRect image = image_rect(layout);
  // Clamping to the surface gives bars of zero size where the image reaches past an edge, and add
  // drops those.
  const int image_top = std::clamp(image.y, 0, height);
  const int image_bottom = std::clamp(image.y + image.h, image_top, height);
  const int image_left = std::clamp(image.x, 0, width);
  const int image_right = std::clamp(image.x + image.w, image_left, width);

  std::vector<SurfaceRect> bars;
  const auto add = [&bars](SurfaceRect bar) {
    if (bar.w > 0 && bar.h > 0)
      bars.push_back(bar);
  };
  // The top and bottom bars span the full width and the side bars only the image's height, so no
  // two overlap.
  add({0, 0, width, image_top});
  add({0, image_bottom, width, height - image_bottom});
  add({0, image_top, image_left, image_bottom - image_top});
  add({image_right, image_top, width - image_right, image_bottom - image_top});
  return bars;
}

FramebufferPixel to_framebuffer(const WindowLayout& layout, int window_x, int window_y) {
  // Multiplies in 64 bits before dividing, to keep precision and avoid overflow. With a 960 unit
  // window on a 1920 pixel surface, offset 320 and scale 2, position 200 becomes surface pixel 400
  // and framebuffer pixel 40.
  const std::int64_t surface_x =
      floor_div(std::int64_t{window_x} * layout.surface_width_px, layout.window_width);
  const std::int64_t surface_y =
      floor_div(std::int64_t{window_y} * layout.surface_height_px, layout.window_height);
  return {saturate(floor_div(surface_x - layout.offset_x_px, layout.scale)),
          saturate(floor_div(surface_y - layout.offset_y_px, layout.scale))};
}

WindowPoint to_window(const WindowLayout& layout, int x_px, int y_px) {
  // The centre is at offset + (pixel + 1/2) x scale device pixels; doubled to stay whole.
  const auto centre = [&layout](int pixel, int offset, int surface, int window) {
    // Inverse of the example in to_framebuffer: pixel 40 gives 2 * 320 + 81 * 2 = 802, and 802 *
    // 960 / 3840 rounds down to 200, which maps back to pixel 40.
    const std::int64_t doubled =
        2 * std::int64_t{offset} + (2 * std::int64_t{pixel} + 1) * layout.scale;
    return saturate(floor_div(doubled * window, 2 * std::int64_t{std::max(surface, 1)}));
  };
  return {centre(x_px, layout.offset_x_px, layout.surface_width_px, layout.window_width),
          centre(y_px, layout.offset_y_px, layout.surface_height_px, layout.window_height)};
}

std::optional<FixedPointSampling> nearest_pixel_sampling(int scale) {
  if (scale < 1)
    return std::nullopt;
  constexpr std::int64_t one = 1 << 16;
  // The 16.16 step rounded to nearest. At scale 3 it is 21845, so three steps fall one unit short
  // of a whole pixel, and this error adds up across the row.
  const std::int64_t step = (one + scale / 2) / scale;
  // Each column x bounds the start: x * step + start must fall in image column x / scale.
  std::int64_t lowest = INT64_MIN;
  std::int64_t highest = INT64_MAX;
  const std::int64_t columns = std::int64_t{framebuffer_width_px} * scale;
  // Narrows the start to the values that suit every column. At scale 3 the last image column
  // raises lowest to 639, while the first limits highest to 21845.
  for (std::int64_t x = 0; x < columns; ++x) {
    const std::int64_t column = x / scale;
    lowest = std::max(lowest, column * one - x * step);
    highest = std::min(highest, (column + 1) * one - 1 - x * step);
  }
  // Room for a unit of rounding either way.
  constexpr std::int64_t margin = 2;
  if (highest - lowest < 2 * margin)
    return std::nullopt;
  // The midpoint leaves the margin on both sides; at scale 3 it is 639 + 10603 = 11242.
  return FixedPointSampling{static_cast<std::int32_t>(step),
                            static_cast<std::int32_t>(lowest + (highest - lowest) / 2)};
}

}  // namespace gudgeon
