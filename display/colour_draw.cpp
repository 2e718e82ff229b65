/*
 * Draws text, lines, boxes, fills, circles, points and arcs through the installed machine's Vga.
 * Most routines build a guard object that swaps in the caller's colour and parks the old one in
 * state.saved_colour; its destructor puts the old colour back after the last drawing call. Names
 * ending in _px pass on 16-bit pixel coordinates, and those ending in _w pass on window
 * coordinates as doubles.
 */
#include "display/colour_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "driver/program_state.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

Vga& vga() {
  return machine().vga;
}

// Any nonzero flag fills, negative values included.
Control control_for(std::int16_t fill_flag) {
  return fill_flag != 0 ? Control::fill : Control::border;
}

// Holds a routine's drawing colour; the previous one comes back on every way out.
class DrawingColour {
 public:
  // There is one slot, not a stack. If 15 is in force and a guard for 4 encloses a guard for 2,
  // the inner one overwrites the saved 15 with 4, and both destructors then restore 4.
  explicit DrawingColour(std::int16_t colour) { state.saved_colour = vga().set_colour(colour); }
  ~DrawingColour() { vga().set_colour(state.saved_colour); }
  DrawingColour(const DrawingColour&) = delete;
  DrawingColour& operator=(const DrawingColour&) = delete;
};

// The text colour is a separate setting from the drawing colour but is saved in the same slot, so
// the two kinds of guard must not overlap either.
class TextColour {
 public:
  explicit TextColour(std::int16_t colour) { state.saved_colour = vga().set_text_colour(colour); }
  ~TextColour() { vga().set_text_colour(state.saved_colour); }
  TextColour(const TextColour&) = delete;
  TextColour& operator=(const TextColour&) = delete;
};

// Keeps a sum inside the 16-bit range: 32000 + 1000 becomes 32767, where a bare cast would wrap to
// -32536.
std::int16_t saturate(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

// Only the colour is restored; the text position is not put back, unlike in text_at_bk.
void text_at(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t colour) {
  vga().set_text_position(row, column);
  const TextColour in_colour(colour);
  vga().output_text(text);
}

void line_w(double x1, double y1, double x2, double y2, std::int16_t colour) {
  const DrawingColour in_colour(colour);
  vga().move_to_w(x1, y1);
  vga().line_to_w(x2, y2);
}

void rect_w(double x1, double y1, double x2, double y2, std::int16_t colour,
            std::int16_t fill_flag) {
  const DrawingColour in_colour(colour);
  vga().rectangle_w(control_for(fill_flag), x1, y1, x2, y2);
}

void text_at_bk(std::string_view text, std::int16_t row, std::int16_t column,
                std::int16_t text_colour, std::int16_t background_colour) {
  // The old settings are kept in locals because there are three of them; state.saved_colour is not
  // touched.
  const TextPosition found = vga().text_position();
  const std::int32_t previous_background =
      vga().set_background_colour(static_cast<std::int32_t>(background_colour));
  const std::int16_t previous_text_colour = vga().set_text_colour(text_colour);
  vga().set_text_position(row, column);
  vga().output_text(text);
  vga().set_background_colour(previous_background);
  vga().set_text_colour(previous_text_colour);
  vga().set_text_position(found.row, found.column);
}

void line_px(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour) {
  const DrawingColour in_colour(colour);
  vga().move_to(x1, y1);
  vga().line_to(x2, y2);
}

void rect_px(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour, std::int16_t fill_flag) {
  const DrawingColour in_colour(colour);
  vga().rectangle(control_for(fill_flag), x1, y1, x2, y2);
}

// The guard's colour is the paint; boundary_colour is passed separately as the colour that stops
// the fill.
void fill_px(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t boundary_colour) {
  const DrawingColour in_colour(colour);
  vga().flood_fill(x, y, boundary_colour);
}

void fill_w(double x, double y, std::int16_t colour, std::int16_t boundary_colour) {
  const DrawingColour in_colour(colour);
  vga().flood_fill_w(x, y, boundary_colour);
}

void number_at(float value, std::int16_t row, std::int16_t column, std::int16_t colour) {
  // The colour before the position, as the library's own number routine did.
  const TextColour in_colour(colour);
  vga().set_text_position(row, column);
  // Nine significant digits tell any two floats apart, so 0.1f prints as 0.100000001. The trailing
  // space is part of the output.
  std::array<char, 80> text{};
  std::snprintf(text.data(), text.size(), "%.9g ", static_cast<double>(value));
  vga().output_text(text.data());
}

void circle_px(std::int16_t x, std::int16_t y, std::int16_t radius, std::int16_t colour,
               std::int16_t fill_flag) {
  const DrawingColour in_colour(colour);
  // The sums are done in int and clamped afterwards, so a circle near the 16-bit limits gets a
  // cut-off box instead of a wrapped one.
  vga().ellipse(control_for(fill_flag), saturate(x - radius), saturate(y + radius),
                saturate(x + radius), saturate(y - radius));
}

void circle_w(double x, double y, double radius, std::int16_t colour, std::int16_t fill_flag) {
  const DrawingColour in_colour(colour);
  vga().ellipse_w(control_for(fill_flag), x - radius, y + radius, x + radius, y - radius);
}

void point_px(std::int16_t x, std::int16_t y, std::int16_t colour) {
  const DrawingColour in_colour(colour);
  vga().set_pixel(x, y);
}

void point_w(double x, double y, std::int16_t colour) {
  const DrawingColour in_colour(colour);
  vga().set_pixel_w(x, y);
}

void arc_w(double cx, double cy, double sx, double sy, double ex, double ey, std::int16_t colour) {
  const DrawingColour in_colour(colour);
  // The radius comes from the start point alone: centre (0, 0) and start (3, 4) give r = 5 and a
  // box from (-5, 5) to (5, -5). The end point need not lie on the circle.
  const double r = std::sqrt((sx - cx) * (sx - cx) + (sy - cy) * (sy - cy));
  vga().arc_w(cx - r, cy + r, cx + r, cy - r, sx, sy, ex, ey);
}

void tick_w(char axis, float x, float y, float fraction, std::int16_t colour) {
  vga().set_line_style(line_style_solid);
  if (axis == 'h') {
    // This is the half-length: a fraction of 0.01 in a window 210 wide gives 2.1 on each side of
    // x. The window sizes come from init_display, which must have run. An axis other than 'h' or
    // 'v' draws nothing, yet the line style is still set.
    const float t = static_cast<float>(fraction * state.display.win_width);
    line_w(x - t, y, x + t, y, colour);
  } else if (axis == 'v') {
    const float t = static_cast<float>(fraction * state.display.win_height);
    line_w(x, y - t, x, y + t, colour);
  }
}

}  // namespace gudgeon
