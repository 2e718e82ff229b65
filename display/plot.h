// The plot: frame, dotted axes, grid and reference lines, labels, the two curves of the
// gudgeon-pin position against crank angle, their captions and the footer, drawn in a
// fixed order on a cleared screen so that the screen for given parameters is determined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinematics/chunked_sweep.h"

namespace gudgeon {

class Vga;

// How the curves reach the screen: each segment drawn, or only those that set a pixel the
// curve has not just set (the same screen, pixel for pixel, from far fewer lines).
enum class CurveSegments { skip_repeated_pixels, every_segment };

void draw_plot(CurveSegments segments = CurveSegments::skip_repeated_pixels);

// A world line of a curve.
struct PlotSegment {
  double x1, y1, x2, y2;
};

// The plot's curves as one consumer of a sweep that others share (the files of a batch
// run): made, it draws everything the curves lie on; used, it draws the first curve as the
// chunks arrive; finished, the second curve, its caption and the footer. Then the screen is
// draw_plot()'s.
class PlotCurves final : public SweepConsumer {
 public:
  PlotCurves();
  ~PlotCurves() override;
  PlotCurves(const PlotCurves&) = delete;
  PlotCurves& operator=(const PlotCurves&) = delete;

  [[nodiscard]] std::unique_ptr<Made> make(const SweepChunkRows& chunk) const override;
  void use(Made& made, std::int64_t rows) override;
  [[nodiscard]] std::size_t bytes_per_row() const override { return 4; }
  // `domain_errors`: the sweep's count; the second curve says its DOMAIN lines again.
  void finish(std::int64_t domain_errors);

 private:
  struct Chunk;
  const Vga& vga_;  // read by the workers: its world window only
  double start_x_;  // where the first curve starts
  static constexpr std::size_t max_delayed_segments = 1 << 16;  // 2 MiB
  std::vector<std::vector<PlotSegment>> delayed_;               // the second curve's
  std::size_t delayed_segments_ = 0;
  double last_angle_ = 0.0;
  double last_z_ = 0.0;
};

// Writes `text` with its top-left corner at the world point (x, y): the text is drawn in
// the top-left cells of the screen, captured, the corner put back, and the capture put
// at the point. Leaves the drawing colour 0 and the text colour `colour`.
void label_w(std::string_view text, double x, double y, std::int16_t colour);

// A y-axis value label: `value` printed with `format` in the label's 9 columns, in the
// engineering form where the format's text is wider ("1.2 E30" for 1.2e30).
[[nodiscard]] std::string value_label_text(const char* format, double value);

}  // namespace gudgeon
