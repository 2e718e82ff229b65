// Clearing the screen and text output in both modes: glyph cells in the framebuffer in
// mode 18, character and attribute bytes in text memory in mode 3.
#include "platform/vga/vga.h"

#include <algorithm>

#include "platform/font/console_font.h"

namespace gudgeon {
namespace {

// Packs both colours into one byte: the low three bits of the background go to bits 4 to 6, the
// low four of the text colour to bits 0 to 3, and bit 7 stays clear. Background 1 with colour 14
// gives 0x1E; background 9 gives the same, as its fourth bit is masked off.
std::uint8_t attribute(std::int32_t background, std::int16_t text_colour) {
  return static_cast<std::uint8_t>((background & 0x07) << 4 | (text_colour & 0x0F));
}

}  // namespace

void Vga::clear_screen(std::int16_t /*area*/) {
  if (mode_ == video_mode_graphics) {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  } else {
    const std::uint8_t attr = attribute(text_background_, text_colour_);
    // Only the active page is written, as character and attribute pairs; the other pages keep
    // their contents.
    auto page =
        std::span(text_memory_).subspan(static_cast<std::size_t>(active_page_) * text_page_bytes);
    for (int cell = 0; cell < text_columns * text_mode_rows; ++cell) {
      page[static_cast<std::size_t>(2 * cell)] = ' ';
      page[static_cast<std::size_t>(2 * cell + 1)] = attr;
    }
  }
  text_position_ = TextPosition{};
  ++generation_;
}

// A position off the screen moves to the nearest edge, so row 0 becomes 1. The row just below the
// screen, which output_text can leave behind, cannot be set from here.
void Vga::set_text_position(std::int16_t row, std::int16_t column) {
  text_position_.row = std::clamp<std::int16_t>(row, 1, static_cast<std::int16_t>(text_rows()));
  text_position_.column = std::clamp<std::int16_t>(column, 1, text_columns);
}

void Vga::output_text(std::string_view text) {
  const int rows = text_rows();
  int row = text_position_.row;
  int column = text_position_.column;
  for (const char c : text) {
    // Text below the last row is still counted but not drawn, and nothing scrolls. No character is
    // treated as a control code: a line feed fills a cell like any other byte.
    if (row <= rows)
      draw_text_cell(row, column, static_cast<std::uint8_t>(c));
    if (++column > text_columns) {
      column = 1;
      // Every row past the last is as invisible as the first one, so the row stops there.
      row = std::min(row + 1, rows + 1);
    }
  }
  text_position_.row = static_cast<std::int16_t>(row);
  text_position_.column = static_cast<std::int16_t>(column);
}

void Vga::draw_text_cell(int row, int column, std::uint8_t byte) {
  if (mode_ != video_mode_graphics) {
    // Rows and columns count from 1, cells from 0, so row 2, column 1 is cell text_columns. Each
    // cell takes two bytes, hence the doubling below.
    const std::size_t cell =
        static_cast<std::size_t>(row - 1) * text_columns + static_cast<std::size_t>(column - 1);
    const std::size_t at = static_cast<std::size_t>(active_page_) * text_page_bytes + 2 * cell;
    text_memory_[at] = byte;
    text_memory_[at + 1] = attribute(text_background_, text_colour_);
    ++generation_;
    return;
  }
  const Glyph& bits = glyph(byte);
  const auto ink = static_cast<std::uint8_t>(text_colour_ & 0x0F);
  const int left = (column - 1) * cell_width_px;
  const int top = (row - 1) * cell_height_px;
  for (int y = 0; y < cell_height_px; ++y) {
    const std::uint8_t line = bits[static_cast<std::size_t>(y)];
    // Bit 7 is the leftmost pixel, so a line of 0xC0 inks the first two. Clear bits are plotted as
    // colour 0, which erases whatever the cell showed before.
    for (int x = 0; x < cell_width_px; ++x)
      plot(left + x, top + y, (line & (0x80 >> x)) ? ink : std::uint8_t{0});
  }
}

}  // namespace gudgeon
