// The 8x16 glyphs the adapter draws text with: one glyph per byte, the byte read as a
// Latin-1 code point and looked up in the font's Unicode table. Bytes the table does not
// map get the glyph of '?'; a font without a table is indexed by the byte itself.
// The embedded console font is parsed once, on first use, and lives to the end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/font/psf.h"

namespace gudgeon {

inline constexpr int glyph_width_px = 8;
inline constexpr int glyph_height_px = 16;

// Rows top first; bit 7 of a row is its leftmost pixel.
using Glyph = std::array<std::uint8_t, glyph_height_px>;

class ConsoleFont {
 public:
  // nullopt unless the font's glyphs are 8x16.
  static std::optional<ConsoleFont> from_psf(const PsfFont& font);

  const Glyph& glyph(std::uint8_t byte) const { return glyphs_[byte]; }

 private:
  ConsoleFont() = default;
  std::array<Glyph, 256> glyphs_{};
};

// The font embedded at build time. A font that fails to parse is a broken build: asserts.
const ConsoleFont& console_font();

inline const Glyph& glyph(std::uint8_t byte) {
  return console_font().glyph(byte);
}

}  // namespace gudgeon
