#include "display/plot.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "display/colour_draw.h"
#include "display/number_fit.h"
#include "driver/program_state.h"
#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

constexpr std::int16_t frame_colour = 15;
constexpr std::int16_t label_colour = 7;
constexpr std::int16_t crank_centre_colour = 14;
constexpr std::int16_t tdc_colour = 12;
constexpr double grid_step_deg = 15.0;
constexpr double value_label_x = -15.0;

struct TickLabel {
  const char* text;
  double x;
};
constexpr std::array<TickLabel, 5> tick_labels = {
    {{"0", 0.0}, {"45", 42.0}, {"90", 87.0}, {"135", 131.0}, {"180", 176.0}}};

// An image buffer that may not be obtained; a missing one is never written to.
struct ImageBuffer {
  explicit ImageBuffer(std::int32_t size)
      : bytes(size > 0 ? new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]()
                       : nullptr),
        size(bytes ? static_cast<std::size_t>(size) : 0) {}
  std::span<std::uint8_t> span() { return {bytes.get(), size}; }
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size;
};

void value_label_at(const char* format, double value) {
  label_w(value_label_text(format, value), value_label_x, value, label_colour);
}

// The plain drawing: one world line per sweep step.
template <typename Position>
void draw_curve(double start_y, std::int16_t colour, Position position_of) {
  const Parameters& p = state.parameters;
  double previous_x = 0.0;
  double previous_y = start_y;
  run_sweep(p, state.sweep, machine().err, [&](double crank_angle, const PinPosition& at) {
    const double y = position_of(at);
    line_w(previous_x, previous_y, crank_angle, y, colour);
    previous_x = crank_angle;
    previous_y = y;
  });
}

struct CurvePoint {
  double x = 0.0;
  double y = 0.0;
  LineEndPixel end;
};

// Decides, point by point, which of a curve's segments can change the screen. A solid
// world line whose end is exact sets that end's pixel; so a segment between two exact ends
// on the same pixel only sets a pixel the previous segment set, provided that segment drew
// at all (its start was not NaN). A segment with a NaN end draws nothing. Every other
// segment is kept.
class SegmentFilter {
 public:
  explicit SegmentFilter(const CurvePoint& start) : previous_(start) {}
  // The points of the rows before a chunk, the nearer last; the chunk's segments follow.
  void context(const CurvePoint& point) {
    before_previous_drawn_ = previous_.end.end != LineEnd::not_drawn;
    previous_ = point;
  }
  void next(const CurvePoint& current, std::vector<PlotSegment>& kept) {
    const bool repeats = before_previous_drawn_ && previous_.end.end == LineEnd::exact &&
                         current.end.end == LineEnd::exact &&
                         previous_.end.pixel == current.end.pixel;
    // A line with a NaN end draws nothing at all.
    const bool draws_nothing =
        previous_.end.end == LineEnd::not_drawn || current.end.end == LineEnd::not_drawn;
    if (!repeats && !draws_nothing) [[unlikely]]
      keep(current, kept);
    context(current);
  }

 private:
  [[gnu::noinline]] void keep(const CurvePoint& current, std::vector<PlotSegment>& kept) const {
    kept.push_back(PlotSegment{previous_.x, previous_.y, current.x, current.y});
  }
  bool before_previous_drawn_ = false;  // none yet: the first segment is kept
  CurvePoint previous_;
};

// The ends of a row's points on both curves, which share the crank angle's column. Points
// of a curve come in long runs on one pixel; the runs remember it.
class RowEnds {
 public:
  explicit RowEnds(const LineEndMap& ends)
      : columns_(ends.column_run()), crank_centre_(ends.row_run()), tdc_(ends.row_run()) {}
  struct Points {
    CurvePoint crank_centre;
    CurvePoint tdc;
  };
  Points operator()(const SweepRow& row) {
    const AxisEnd column = columns_.end(row.crank_angle);
    const double x = row.position.gudgeon_x;
    const double z = row.position.gudgeon_z;
    return Points{CurvePoint{row.crank_angle, x, LineEndMap::point(column, crank_centre_.end(x))},
                  CurvePoint{row.crank_angle, z, LineEndMap::point(column, tdc_.end(z))}};
  }

 private:
  LineEndRun columns_;
  LineEndRun crank_centre_;
  LineEndRun tdc_;
};

void draw_segments(const std::vector<PlotSegment>& segments, std::int16_t colour) {
  for (const PlotSegment& s : segments)
    line_w(s.x1, s.y1, s.x2, s.y2, colour);
}

// Everything the curves lie on, up to the first curve's caption.
void draw_plot_frame() {
  Vga& vga = machine().vga;
  const DisplayGeometry& d = state.display;
  const Parameters& p = state.parameters;

  vga.clear_screen(0);
  rect_w(d.win_left, d.win_bottom, d.win_right, d.win_top, frame_colour, 0);

  vga.set_line_style(line_style_dotted);
  line_w(d.win_left, 0.0, d.win_right, 0.0, frame_colour);
  line_w(0.0, d.win_bottom, 0.0, d.win_top, frame_colour);
  for (state.sweep.crank_angle = 0.0; state.sweep.crank_angle <= 180.0;
       state.sweep.crank_angle += grid_step_deg) {
    line_w(state.sweep.crank_angle, 0.0, state.sweep.crank_angle, d.win_top, frame_colour);
  }
  line_w(0.0, p.rod_length + p.crank_radius, 180.0, p.rod_length + p.crank_radius, frame_colour);
  line_w(0.0, p.rod_length - p.crank_radius, 180.0, p.rod_length - p.crank_radius, frame_colour);
  line_w(0.0, p.rod_length - 2 * p.crank_radius, 180.0, p.rod_length - 2 * p.crank_radius,
         frame_colour);
  vga.set_line_style(line_style_solid);

  const double tick_label_y = (d.win_top - d.win_bottom) * -0.002;
  for (const TickLabel& tick : tick_labels) {
    label_w(tick.text, tick.x, tick_label_y, label_colour);
  }
  value_label_at("%.1f", p.rod_length + p.crank_radius);
  value_label_at("%3.1f", p.rod_length - p.crank_radius);
  value_label_at("%3.1f", p.rod_length - 2 * p.crank_radius);

  text_at("gudgeon pin position measured relative to crank center", 16, 11, crank_centre_colour);
}

constexpr const char* tdc_caption = "gudgeon pin position measured relative to tdc g pin position";
constexpr const char* footer = "left click on any point for coordinates";

}  // namespace

// The segments of both curves that need drawing, made of one chunk on a worker.
struct PlotCurves::Chunk final : SweepConsumer::Made {
  std::vector<PlotSegment> crank_centre;
  std::vector<PlotSegment> tdc;
  double last_angle = 0.0;  // the chunk's last point of the second curve
  double last_z = 0.0;
};

PlotCurves::PlotCurves()
    : vga_(machine().vga), start_x_(state.parameters.crank_radius + state.parameters.rod_length) {
  draw_plot_frame();
}

PlotCurves::~PlotCurves() = default;

std::unique_ptr<SweepConsumer::Made> PlotCurves::make(const SweepChunkRows& chunk) const {
  const LineEndMap ends = vga_.line_end_map();
  SegmentFilter crank_centre(CurvePoint{0.0, start_x_, ends(0.0, start_x_)});
  SegmentFilter tdc(CurvePoint{0.0, 0.0, ends(0.0, 0.0)});
  RowEnds row_ends(ends);
  for (const SweepRow& row : chunk.before) {
    const RowEnds::Points points = row_ends(row);
    crank_centre.context(points.crank_centre);
    tdc.context(points.tdc);
  }
  auto made = std::make_unique<Chunk>();
  for (const SweepRow& row : chunk.rows) {
    const RowEnds::Points points = row_ends(row);
    crank_centre.next(points.crank_centre, made->crank_centre);
    tdc.next(points.tdc, made->tdc);
  }
  if (!chunk.rows.empty()) {
    made->last_angle = chunk.rows.back().crank_angle;
    made->last_z = chunk.rows.back().position.gudgeon_z;
  }
  return made;
}

// The first curve is drawn as its chunks arrive; the second's kept segments (a few per
// screen column) wait for its caption.
void PlotCurves::use(Made& made, std::int64_t) {
  auto& chunk = static_cast<Chunk&>(made);
  draw_segments(chunk.crank_centre, crank_centre_colour);
  last_angle_ = chunk.last_angle;
  last_z_ = chunk.last_z;
  delayed_segments_ += chunk.tdc.size();
  if (delayed_segments_ > max_delayed_segments) {
    delayed_.clear();
    delayed_.shrink_to_fit();
  } else {
    delayed_.push_back(std::move(chunk.tdc));
  }
}

void PlotCurves::finish(std::int64_t domain_errors) {
  text_at(tdc_caption, 17, 11, tdc_colour);
  if (delayed_segments_ > max_delayed_segments) {
    // Only curves far off the 16-bit range keep this many; they are swept again instead,
    // and that sweep says the second curve's DOMAIN lines.
    draw_curve(0.0, tdc_colour, [](const PinPosition& at) { return at.gudgeon_z; });
  } else {
    // The plain drawing sweeps once a curve: the second curve's DOMAIN lines come again.
    write_domain_errors(machine().err, domain_errors);
    for (const std::vector<PlotSegment>& segments : delayed_)
      draw_segments(segments, tdc_colour);
    // Where the plain drawing's last line would have left the pen.
    machine().vga.move_to_w(last_angle_, last_z_);
  }
  text_at(footer, 18, 11, frame_colour);
}

std::string value_label_text(const char* format, double value) {
  constexpr std::size_t label_columns = 9;
  return fit_number(value, format, label_columns, 1, PlusSign::hidden);
}

void label_w(std::string_view text, double x, double y, std::int16_t colour) {
  Vga& vga = machine().vga;
  const auto w = static_cast<std::int16_t>(8 * text.size());
  const std::int32_t size = vga.image_size(0, 0, w, 16);
  ImageBuffer corner(size);
  ImageBuffer label(size);

  vga.get_image(0, 0, w, 16, corner.span());
  vga.set_colour(0);
  vga.rectangle(Control::fill, 0, 0, w, 16);
  vga.set_text_position(1, 1);
  vga.set_text_colour(colour);
  vga.output_text(text);
  vga.get_image(0, 0, w, 16, label.span());
  vga.put_image(0, 0, corner.span(), PutAction::pset);
  vga.put_image_w(x, y, label.span(), PutAction::pset);
}

void draw_plot(CurveSegments segments) {
  const Parameters& p = state.parameters;
  if (segments == CurveSegments::every_segment) {
    draw_plot_frame();
    draw_curve(p.crank_radius + p.rod_length, crank_centre_colour,
               [](const PinPosition& at) { return at.gudgeon_x; });
    text_at(tdc_caption, 17, 11, tdc_colour);
    draw_curve(0.0, tdc_colour, [](const PinPosition& at) { return at.gudgeon_z; });
    text_at(footer, 18, 11, frame_colour);
    return;
  }
  PlotCurves curves;
  SweepConsumer* const consumers[] = {&curves};
  const std::int64_t domain_errors = run_chunked_sweep(
      p, state.sweep, SweepThreads{sweep_threads(machine().cpus)}, consumers, &machine().err);
  curves.finish(domain_errors);
}

}  // namespace gudgeon
