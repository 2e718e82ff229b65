// Reader of PC screen font files, versions 1 and 2, with their Unicode tables. A parsed
// font owns its glyph bitmaps (rows top first, most significant bit leftmost, each row
// padded to whole bytes) and the map from code points to glyph indices.
// Invariant of a parsed font: bitmaps holds glyph_count x bytes_per_glyph bytes and every
// mapped index is below glyph_count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace gudgeon {

enum class PsfError {
  none,
  bad_magic,          // neither version 1 nor version 2
  bad_header,         // sizes that describe no font
  truncated,          // fewer bytes than the header promises for the glyphs
  bad_unicode_table,  // a glyph's entry unterminated, or malformed UTF-8 (version 2)
};

struct PsfFont {
  int version = 0;  // 1 or 2
  int width_px = 0;
  int height_px = 0;
  int glyph_count = 0;
  int bytes_per_glyph = 0;
  std::vector<std::uint8_t> bitmaps;
  // Single code points only; multi-code-point sequences of the table are skipped. The first
  // glyph that lists a code point keeps it.
  std::unordered_map<char32_t, int> unicode;
  bool has_unicode_table = false;

  std::span<const std::uint8_t> glyph_bitmap(int index) const;
  std::optional<int> glyph_index(char32_t code_point) const;
};

struct PsfParse {
  std::optional<PsfFont> font;
  PsfError error = PsfError::none;
};

[[nodiscard]] PsfParse parse_psf(std::span<const std::uint8_t> data);

}  // namespace gudgeon
