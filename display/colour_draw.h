// Drawing in a named colour without disturbing the colour in force: each routine sets
// its colour, draws, and puts the previous colour back, so callers never manage the
// library's current colour. The family shares state.saved_colour, so no member calls
// another while it holds a saved colour (tick_w, which calls line_w, saves nothing).
#pragma once

#include <cstdint>
#include <string_view>

namespace gudgeon {

// --- the members a run uses -------------------------------------------------------------
void text_at(std::string_view text, std::int16_t row, std::int16_t column, std::int16_t colour);
void line_w(double x1, double y1, double x2, double y2, std::int16_t colour);
void rect_w(double x1, double y1, double x2, double y2, std::int16_t colour,
            std::int16_t fill_flag);

// --- the rest of the set ----------------------------------------------------------------
// Text on its own background colour; restores background, text colour and text position.
void text_at_bk(std::string_view text, std::int16_t row, std::int16_t column,
                std::int16_t text_colour, std::int16_t background_colour);
void line_px(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour);
void rect_px(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t colour, std::int16_t fill_flag);
void fill_px(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t boundary_colour);
void fill_w(double x, double y, std::int16_t colour, std::int16_t boundary_colour);
void number_at(float value, std::int16_t row, std::int16_t column, std::int16_t colour);
void circle_px(std::int16_t x, std::int16_t y, std::int16_t radius, std::int16_t colour,
               std::int16_t fill_flag);
void circle_w(double x, double y, double radius, std::int16_t colour, std::int16_t fill_flag);
void point_px(std::int16_t x, std::int16_t y, std::int16_t colour);
void point_w(double x, double y, std::int16_t colour);
// Arc of the circle about (cx, cy) through (sx, sy), from the ray towards (sx, sy) to the
// ray towards (ex, ey), in the library's arc direction.
void arc_w(double cx, double cy, double sx, double sy, double ex, double ey, std::int16_t colour);
// A tick across the point: 'h' horizontal, 'v' vertical, half as long as `fraction` of the
// window's width or height. Leaves the line style solid.
void tick_w(char axis, float x, float y, float fraction, std::int16_t colour);

}  // namespace gudgeon
