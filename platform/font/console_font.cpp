/*
 * Turns a parsed PSF font into a table of 256 ready glyphs, so that drawing a byte is a plain
 * array read. The embedded bytes go through parse_psf, then from_psf checks the cell size and
 * resolves each byte to a glyph copy or the fallback. The finished table sits in a function-local
 * static that later calls share.
 */
#include "platform/font/console_font.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "platform/font/embedded_font.h"

namespace gudgeon {
namespace {

std::optional<int> glyph_of_byte(const PsfFont& font, std::uint8_t byte) {
  if (!font.has_unicode_table) {
    if (byte < font.glyph_count)
      return byte;
    return std::nullopt;
  }
  return font.glyph_index(byte);
}

// The caller must have checked the 8x16 size: sixteen one-byte rows fill the Glyph exactly, while
// a larger bitmap would be copied past its end.
Glyph copy_glyph(const PsfFont& font, int index) {
  Glyph glyph{};
  const auto bitmap = font.glyph_bitmap(index);
  std::copy(bitmap.begin(), bitmap.end(), glyph.begin());
  return glyph;
}

}  // namespace

std::optional<ConsoleFont> ConsoleFont::from_psf(const PsfFont& font) {
  if (font.width_px != glyph_width_px || font.height_px != glyph_height_px)
    return std::nullopt;
  // A font that lacks '?' as well leaves unmapped bytes blank.
  const std::optional<int> question = glyph_of_byte(font, '?');
  const Glyph fallback = question ? copy_glyph(font, *question) : Glyph{};
  ConsoleFont console;
  for (int byte = 0; byte < 256; ++byte) {
    const std::optional<int> index = glyph_of_byte(font, static_cast<std::uint8_t>(byte));
    console.glyphs_[static_cast<std::size_t>(byte)] = index ? copy_glyph(font, *index) : fallback;
  }
  return console;
}

const ConsoleFont& console_font() {
  static const ConsoleFont font = [] {
    const PsfParse parsed = parse_psf(embedded_font_psf());
    assert(parsed.font && "the embedded console font does not parse");
    std::optional<ConsoleFont> console =
        parsed.font ? ConsoleFont::from_psf(*parsed.font) : std::nullopt;
    assert(console && "the embedded console font is not 8x16");
    if (!console)
      std::abort();  // release builds: never draw text with a font that is not there
    return *console;
  }();
  return font;
}

}  // namespace gudgeon
