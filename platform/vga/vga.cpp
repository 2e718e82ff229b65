// Modes, colours and the palette, the BIOS text services and the shared pixel accessors.
#include "platform/vga/vga.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace gudgeon {
namespace {

constexpr std::uint8_t blank_character = 0x20;
constexpr std::uint8_t default_attribute = 0x07;  // light grey on black
constexpr std::size_t text_cells = static_cast<std::size_t>(text_columns) * text_mode_rows;

// Fills only the 80x25 cells, 4000 of the page's 4096 bytes, so the last 96 bytes keep what they
// held. The page is not checked here and must be below text_page_count; generation_ is left to the
// caller.
void fill_page(std::vector<std::uint8_t>& memory, std::uint8_t page, std::uint8_t attribute) {
  const auto start = memory.begin() + static_cast<std::ptrdiff_t>(page) * text_page_bytes;
  for (std::size_t cell = 0; cell < text_cells; ++cell) {
    start[static_cast<std::ptrdiff_t>(2 * cell)] = blank_character;
    start[static_cast<std::ptrdiff_t>(2 * cell + 1)] = attribute;
  }
}

}  // namespace

Vga::Vga()
    : palette_(default_palette),
      pixels_(static_cast<std::size_t>(graphics_width_px) * graphics_height_px, 0),
      text_memory_(static_cast<std::size_t>(text_page_count) * text_page_bytes, 0) {
  fill_page(text_memory_, 0, default_attribute);
}

// --- modes --------------------------------------------------------------------------------

std::int16_t Vga::set_video_mode(std::int16_t mode) {
  // A refused mode returns before the shared tail, so palette, text position, generation and
  // observer stay untouched. Each accepted mode clears only its own memory: text pages survive a
  // switch to graphics, and the framebuffer survives a switch to text.
  if (mode == video_mode_graphics) {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  } else if (mode == video_mode_text) {
    fill_page(text_memory_, 0, default_attribute);
    active_page_ = 0;
    // Only the position is reset; the cursor's shape, and the other pages with their cursors,
    // carry over.
    cursors_[0].row = 0;
    cursors_[0].column = 0;
  } else {
    return 0;
  }
  mode_ = mode;
  palette_ = default_palette;
  text_position_ = TextPosition{};
  // Raised before the observer runs, so that an observer reading the adapter finds the new mode,
  // palette and generation together.
  ++generation_;
  if (mode_observer_)
    mode_observer_(mode_);
  return static_cast<std::int16_t>(text_rows());
}

int Vga::text_rows() const {
  return mode_ == video_mode_graphics ? graphics_text_rows : text_mode_rows;
}

VideoConfig Vga::video_configuration() const {
  VideoConfig config;
  const bool graphics = mode_ == video_mode_graphics;
  config.num_x_pixels = graphics ? graphics_width_px : 0;
  config.num_y_pixels = graphics ? graphics_height_px : 0;
  config.num_text_columns = text_columns;
  config.num_text_rows = static_cast<std::int16_t>(text_rows());
  config.num_colours = 16;
  config.bits_per_pixel = 4;
  config.num_video_pages = graphics ? 1 : text_page_count;
  config.mode = mode_;
  config.adapter = video_adapter_vga;
  config.monitor = video_monitor_colour;
  config.memory_kb = video_memory_kb;
  return config;
}

// --- colours and palette --------------------------------------------------------------------

std::int32_t Vga::set_background_colour(std::int32_t colour) {
  ++generation_;
  if (mode_ == video_mode_graphics) {
    // Masking happens on the way in, so a later call returns the masked colour: 0xFFFFFF comes
    // back as 0x3F3F3F. In text mode the value is kept unmasked in text_background_, which a mode
    // change does not reset.
    const auto previous = static_cast<std::int32_t>(palette_[0]);
    palette_[0] = static_cast<std::uint32_t>(colour) & palette_component_mask;
    return previous;
  }
  return std::exchange(text_background_, colour);
}

std::int16_t Vga::set_colour(std::int16_t index) {
  // Stored as given and reduced to four bits only by drawing_value(): 17 draws as 1, yet the next
  // call returns 17. Pixels already drawn do not change, so generation_ stays.
  return std::exchange(colour_, index);
}

std::int16_t Vga::set_text_colour(std::int16_t index) {
  return std::exchange(text_colour_, index);
}

void Vga::remap_all_palette(const std::array<std::uint32_t, 16>& colours) {
  for (std::size_t i = 0; i < palette_.size(); ++i)
    palette_[i] = colours[i] & palette_component_mask;
  ++generation_;
}

// --- BIOS text services --------------------------------------------------------------------

void Vga::select_active_page(std::uint8_t page) {
  if (page >= text_page_count)
    return;
  active_page_ = page;
  ++generation_;
}

BiosCursor Vga::cursor(std::uint8_t page) const {
  // A page out of range reads as a default cursor, at (0, 0) with shape 0607h.
  if (page >= text_page_count)
    return BiosCursor{};
  return cursors_[page];
}

void Vga::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page >= text_page_count)
    return;
  // Row and column are stored as given, not limited to the 80x25 grid.
  cursors_[page].row = row;
  cursors_[page].column = column;
  ++generation_;
}

void Vga::set_cursor_shape(std::uint16_t shape) {
  cursors_[active_page_].shape = shape;
  ++generation_;
}

// --- pixel accessors shared by the drawing files ---------------------------------------------

std::uint8_t& Vga::pixel_at(int x, int y) {
  // The check disappears when NDEBUG is defined, so callers must clip first, as plot and fill_span
  // do. Rows are contiguous: (3, 2) is index 2 * 640 + 3 = 1283.
  assert(x >= 0 && x < graphics_width_px && y >= 0 && y < graphics_height_px);
  return pixels_[static_cast<std::size_t>(y) * graphics_width_px + static_cast<std::size_t>(x)];
}

std::uint8_t Vga::pixel_at(int x, int y) const {
  assert(x >= 0 && x < graphics_width_px && y >= 0 && y < graphics_height_px);
  return pixels_[static_cast<std::size_t>(y) * graphics_width_px + static_cast<std::size_t>(x)];
}

void Vga::plot(int x, int y, std::uint8_t value) {
  if (x < 0 || x >= graphics_width_px || y < 0 || y >= graphics_height_px)
    return;
  pixel_at(x, y) = value;
  ++generation_;
}

void Vga::fill_span(int y, int x_from, int x_to, std::uint8_t value) {
  if (y < 0 || y >= graphics_height_px)
    return;
  // Both ends are inclusive: -5 to 700 becomes 0 to 639, 640 pixels. A span wholly off one side
  // turns inverted, as 650 to 700 becomes 650 to 639, and must be dropped before pixel_at sees it.
  x_from = std::max(x_from, 0);
  x_to = std::min(x_to, graphics_width_px - 1);
  if (x_from > x_to)
    return;
  std::fill_n(&pixel_at(x_from, y), x_to - x_from + 1, value);
  // One step for the whole span, where plot takes one for each pixel.
  ++generation_;
}

}  // namespace gudgeon
