// Where the 640x480 framebuffer sits in the window: scaled by a whole number so that every
// framebuffer pixel is a sharp square, centred, with black bars around it, and the mapping
// of pointer positions between window and framebuffer in both directions.
// Invariants: the scale is at least 1; the centre of every framebuffer pixel, taken to the
// window and back, is that pixel again. Pure arithmetic, free of any windowing library.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace gudgeon {

// The window's first size, in framebuffer multiples: 2 where the usable desktop area has
// room for a 1280x960 window, 1 otherwise.
[[nodiscard]] int initial_window_scale(int usable_width, int usable_height);

struct SurfaceRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

struct WindowLayout {
  // The window surface in device pixels, and the same window in the units that pointer
  // events use; the two differ on a HiDPI desktop.
  int surface_width_px = 640;
  int surface_height_px = 480;
  int window_width = 640;
  int window_height = 480;
  int scale = 1;        // device pixels per framebuffer pixel, each way
  int offset_x_px = 0;  // top-left corner of framebuffer pixel (0, 0) on the surface
  int offset_y_px = 0;
};

// The largest whole scale that fits the surface (1 when even that does not), centred.
// Window sizes that are not positive count as the surface's size.
[[nodiscard]] WindowLayout layout_window(int surface_width_px, int surface_height_px,
                                         int window_width, int window_height);

// The scaled framebuffer on the surface; may reach beyond a surface smaller than 640x480.
[[nodiscard]] SurfaceRect image_rect(const WindowLayout& layout);

// The parts of the surface outside the image (none, or bars on up to four sides), each
// non-empty; together with the image they cover the surface once.
[[nodiscard]] std::vector<SurfaceRect> letterbox_bars(const WindowLayout& layout);

struct FramebufferPixel {
  int x = 0;
  int y = 0;
  friend bool operator==(const FramebufferPixel&, const FramebufferPixel&) = default;
};

struct WindowPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// The framebuffer pixel under a pointer position, rounded down; positions over the bars
// give pixels outside 0..639 x 0..479, which the window's input takes as off the screen.
[[nodiscard]] FramebufferPixel to_framebuffer(const WindowLayout& layout, int window_x,
                                              int window_y);

// The pointer position at the centre of a framebuffer pixel.
[[nodiscard]] WindowPoint to_window(const WindowLayout& layout, int x_px, int y_px);

// How a server that enlarges the image itself must step through it, in 16.16 fixed point,
// so that each framebuffer pixel covers exactly scale x scale window pixels: window column x
// of the image (counted from its edge) shows image column (start + x * step) >> 16, and so
// for rows. A step near 1/scale is not exact, and its error grows across the image; the
// start is the middle of what every column allows, so that a server rounding a unit either
// way still hits. None for a scale where no start serves the whole image (none below 21).
struct FixedPointSampling {
  std::int32_t step = 0;
  std::int32_t start = 0;
  friend bool operator==(const FixedPointSampling&, const FixedPointSampling&) = default;
};
[[nodiscard]] std::optional<FixedPointSampling> nearest_pixel_sampling(int scale);

}  // namespace gudgeon
