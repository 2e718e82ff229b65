#include "display/plot.h"

#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <span>

#include "display/colour_draw.h"
#include "display/number_fit.h"
#include "driver/program_state.h"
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

void draw_plot() {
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
  draw_curve(p.crank_radius + p.rod_length, crank_centre_colour,
             [](const PinPosition& at) { return at.gudgeon_x; });
  text_at("gudgeon pin position measured relative to tdc g pin position", 17, 11, tdc_colour);
  draw_curve(0.0, tdc_colour, [](const PinPosition& at) { return at.gudgeon_z; });
  text_at("left click on any point for coordinates", 18, 11, frame_colour);
}

}  // namespace gudgeon
