// The plot: frame, dotted axes, grid and reference lines, labels, the two curves of the
// gudgeon-pin position against crank angle, their captions and the footer, drawn in a
// fixed order on a cleared screen so that the screen for given parameters is determined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gudgeon {

// How the curves reach the screen: each segment drawn, or only those that set a pixel the
// curve has not just set (the same screen, pixel for pixel, from far fewer lines).
enum class CurveSegments { skip_repeated_pixels, every_segment };

void draw_plot(CurveSegments segments = CurveSegments::skip_repeated_pixels);

// Writes `text` with its top-left corner at the world point (x, y): the text is drawn in
// the top-left cells of the screen, captured, the corner put back, and the capture put
// at the point. Leaves the drawing colour 0 and the text colour `colour`.
void label_w(std::string_view text, double x, double y, std::int16_t colour);

// A y-axis value label: `value` printed with `format` in the label's 9 columns, in the
// engineering form where the format's text is wider ("1.2 E30" for 1.2e30).
[[nodiscard]] std::string value_label_text(const char* format, double value);

}  // namespace gudgeon
