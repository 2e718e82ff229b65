/*
 * Copies one 80x25 text page and its cursor between the VGA's text memory and state.text_screen,
 * and sets up a coloured text screen in between. Saving must run first, since restoring reads back
 * the page number, cells and cursor left there. Restoring selects the saved page but sets no video
 * mode itself.
 */
#include "display/text_screen.h"

#include <algorithm>

#include "driver/program_state.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

// 80 cells of two bytes each, character and attribute.
constexpr std::size_t row_bytes = 160;
constexpr std::size_t rows = 25;

// Only the low byte counts as the page number, the same cut restoring makes, so both directions
// address the same page.
std::size_t page_offset(std::uint16_t page) {
  return static_cast<std::size_t>(page & 0xFF) * text_page_bytes;
}

}  // namespace

void save_text_screen() {
  Vga& vga = machine().vga;
  SavedTextScreen& saved = state.text_screen;
  machine().text_screen.save();
  saved.saved_page = vga.active_page();
  const auto memory = vga.text_memory();
  for (std::size_t r = 0; r < rows; ++r) {
    const auto from =
        memory.begin() + static_cast<std::ptrdiff_t>(page_offset(saved.saved_page) + r * row_bytes);
    std::copy(from, from + row_bytes,
              saved.saved_screen.begin() + static_cast<std::ptrdiff_t>(r * row_bytes));
  }
  const BiosCursor cursor = vga.cursor(static_cast<std::uint8_t>(saved.saved_page));
  // Row in the high byte, column in the low: row 24, column 79 packs to 0x184F, which restoring
  // splits again.
  saved.saved_cursor = static_cast<std::uint16_t>(cursor.row << 8 | cursor.column);
  saved.saved_cursor_shape = cursor.shape;
}

void text_mode() {
  Vga& vga = machine().vga;
  vga.set_video_mode(video_mode_text);
  vga.set_background_colour(2);
  vga.set_text_colour(14);
  vga.clear_screen(0);
}

void restore_text_screen() {
  Vga& vga = machine().vga;
  const SavedTextScreen& saved = state.text_screen;
  const auto page = static_cast<std::uint8_t>(saved.saved_page & 0xFF);
  vga.select_active_page(page);
  const auto memory = vga.text_memory();
  for (std::size_t r = 0; r < rows; ++r) {
    const auto from = saved.saved_screen.begin() + static_cast<std::ptrdiff_t>(r * row_bytes);
    std::copy(from, from + row_bytes,
              memory.begin() + static_cast<std::ptrdiff_t>(page_offset(page) + r * row_bytes));
  }
  vga.set_cursor_shape(saved.saved_cursor_shape);
  vga.set_cursor_position(page, static_cast<std::uint8_t>(saved.saved_cursor >> 8),
                          static_cast<std::uint8_t>(saved.saved_cursor & 0xFF));
  machine().text_screen.restore();
}

}  // namespace gudgeon
