#include "display/plot.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <sstream>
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

struct Segment {
  double x1, y1, x2, y2;
};

struct CurvePoint {
  double x = 0.0;
  double y = 0.0;
  Vga::LineEndPixel end;
};

// Decides, point by point, which of a curve's segments can change the screen. A solid
// world line whose end is exact sets that end's pixel; so a segment between two exact ends
// on the same pixel only sets a pixel the previous segment set, provided that segment drew
// at all (its start was not NaN). A segment with a NaN end draws nothing. Every other
// segment is kept.
class SegmentFilter {
 public:
  SegmentFilter(const Vga& vga, double start_x, double start_y)
      : vga_(vga), previous_(point(start_x, start_y)) {}
  // The points of the rows before a chunk, the nearer last; the chunk's segments follow.
  void context(double x, double y) {
    before_previous_ = previous_;
    previous_ = point(x, y);
  }
  void next(double x, double y, std::vector<Segment>& kept) {
    const CurvePoint current = point(x, y);
    const bool repeats = before_previous_.end.end != Vga::LineEnd::not_drawn &&
                         previous_.end.end == Vga::LineEnd::exact &&
                         current.end.end == Vga::LineEnd::exact &&
                         previous_.end.pixel == current.end.pixel;
    // A line with a NaN end draws nothing at all.
    const bool draws_nothing =
        previous_.end.end == Vga::LineEnd::not_drawn || current.end.end == Vga::LineEnd::not_drawn;
    if (!repeats && !draws_nothing)
      kept.push_back(Segment{previous_.x, previous_.y, current.x, current.y});
    context(x, y);
  }

 private:
  CurvePoint point(double x, double y) const { return CurvePoint{x, y, vga_.line_end_w(x, y)}; }
  const Vga& vga_;
  CurvePoint before_previous_;  // not drawn until there is one: the first segment is kept
  CurvePoint previous_;
};

// What the workers make of a chunk: the segments of both curves that need drawing.
struct CurveChunk {
  std::vector<Segment> crank_centre;
  std::vector<Segment> tdc;
  double last_angle = 0.0;  // the chunk's last point of the second curve
  double last_z = 0.0;
};

void draw_segments(const std::vector<Segment>& segments, std::int16_t colour) {
  for (const Segment& s : segments)
    line_w(s.x1, s.y1, s.x2, s.y2, colour);
}

// Both curves from one sweep, computed on the worker threads: the first is drawn as its
// chunks arrive, the second's kept segments (a few per screen column) wait for the caption.
void draw_both_curves() {
  const Parameters& p = state.parameters;
  Vga& vga = machine().vga;
  const double start_x = p.crank_radius + p.rod_length;
  const double start_z = 0.0;
  struct Delayed {
    std::vector<Segment> tdc;
    std::string err_text;
  };
  std::vector<Delayed> delayed;
  std::size_t delayed_segments = 0;
  constexpr std::size_t max_delayed_segments = 1 << 16;  // 2 MiB
  double last_angle = 0.0;
  double last_z = 0.0;

  const unsigned threads = sweep_threads();
  run_sweep_in_chunks<CurveChunk>(
      p, state.sweep, machine().err, threads, sweep_chunk_rows(p.angle_step, threads),
      [&, start_x, start_z](const SweepChunk& chunk, SweepState& scratch, std::ostream& chunk_err) {
        SegmentFilter crank_centre(vga, 0.0, start_x);
        SegmentFilter tdc(vga, 0.0, start_z);
        std::ostringstream ignored;  // the context rows' DOMAIN lines belong to other chunks
        for (int i = 0; i < chunk.before_count; ++i) {
          const double angle = chunk.before[static_cast<std::size_t>(2 - chunk.before_count + i)];
          const PinPosition at = pin_position(angle, p, scratch, ignored);
          crank_centre.context(angle, at.gudgeon_x);
          tdc.context(angle, at.gudgeon_z);
        }
        CurveChunk made;
        for (const double angle : chunk.angles) {
          const PinPosition at = pin_position(angle, p, scratch, chunk_err);
          crank_centre.next(angle, at.gudgeon_x, made.crank_centre);
          tdc.next(angle, at.gudgeon_z, made.tdc);
          made.last_angle = angle;
          made.last_z = at.gudgeon_z;
        }
        return made;
      },
      [&](CurveChunk& made, std::string_view err_text) {
        draw_segments(made.crank_centre, crank_centre_colour);
        last_angle = made.last_angle;
        last_z = made.last_z;
        delayed_segments += made.tdc.size();
        if (delayed_segments > max_delayed_segments) {
          delayed.clear();
          delayed.shrink_to_fit();
        } else {
          delayed.push_back(Delayed{std::move(made.tdc), std::string(err_text)});
        }
      });
  text_at("gudgeon pin position measured relative to tdc g pin position", 17, 11, tdc_colour);
  if (delayed_segments > max_delayed_segments) {
    // Only curves far off the 16-bit range keep this many; they are swept again instead.
    draw_curve(start_z, tdc_colour, [](const PinPosition& at) { return at.gudgeon_z; });
    return;
  }
  for (const Delayed& chunk : delayed) {
    machine().err << chunk.err_text;
    draw_segments(chunk.tdc, tdc_colour);
  }
  // Where the plain drawing's last line would have left the pen.
  vga.move_to_w(last_angle, last_z);
}

}  // namespace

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
  if (segments == CurveSegments::every_segment) {
    draw_curve(p.crank_radius + p.rod_length, crank_centre_colour,
               [](const PinPosition& at) { return at.gudgeon_x; });
    text_at("gudgeon pin position measured relative to tdc g pin position", 17, 11, tdc_colour);
    draw_curve(0.0, tdc_colour, [](const PinPosition& at) { return at.gudgeon_z; });
  } else {
    draw_both_curves();
  }
  text_at("left click on any point for coordinates", 18, 11, frame_colour);
}

}  // namespace gudgeon
