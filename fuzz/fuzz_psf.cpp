// The PSF font reader over any bytes: besides memory and undefined-behaviour faults, a font
// comes exactly when there is no error, its sizes describe its bitmaps, the bitmaps are the
// file's bytes right after the header (4 bytes in version 1, the header's own size in
// version 2), a table is there only when the header announces one, and every code point
// maps to a glyph of the font.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/fuzz_input.h"
#include "platform/font/psf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  using fuzz::require;
  const std::span<const std::uint8_t> bytes(data, size);
  const PsfParse parsed = parse_psf(bytes);
  require(parsed.font.has_value() == (parsed.error == PsfError::none),
          "a font exactly when there is no error");
  if (!parsed.font)
    return 0;
  const PsfFont& font = *parsed.font;
  require(font.version == 1 || font.version == 2, "version 1 or 2");
  require(font.width_px > 0 && font.height_px > 0 && font.glyph_count > 0, "a font has glyphs");
  require(font.bytes_per_glyph == font.height_px * ((font.width_px + 7) / 8),
          "each row padded to whole bytes");
  const auto glyph_bytes =
      static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.bytes_per_glyph);
  require(font.bitmaps.size() == glyph_bytes, "the bitmaps hold every glyph");

  std::size_t header = 4;
  bool announces_table = false;
  if (font.version == 1) {
    require(size >= 4 && data[0] == 0x36 && data[1] == 0x04, "version 1 magic");
    require(font.width_px == 8 && font.height_px == data[3], "version 1 sizes");
    require(font.glyph_count == ((data[2] & 0x01) != 0 ? 512 : 256), "version 1 glyph count");
    announces_table = (data[2] & 0x06) != 0;
  } else {
    require(size >= 32 && data[0] == 0x72 && data[1] == 0xB5, "version 2 magic");
    std::uint32_t header_size;
    std::uint32_t flags;
    std::memcpy(&header_size, data + 8, 4);  // little-endian machines only, as the fonts are
    std::memcpy(&flags, data + 12, 4);
    header = header_size;
    announces_table = (flags & 1) != 0;
  }
  require(header <= size && glyph_bytes <= size - header, "the glyphs lie inside the file");
  require(glyph_bytes == 0 || std::memcmp(font.bitmaps.data(), data + header, glyph_bytes) == 0,
          "the bitmaps are the bytes after the header");
  require(font.has_unicode_table == announces_table, "a table exactly when announced");
  require(font.has_unicode_table || font.unicode.empty(), "no code points without a table");
  for (const auto& [code_point, glyph] : font.unicode) {
    require(glyph >= 0 && glyph < font.glyph_count, "a code point maps to a glyph of the font");
    require(font.glyph_index(code_point) == glyph, "glyph_index finds the mapped glyph");
  }
  require(font.glyph_bitmap(font.glyph_count - 1).size() ==
              static_cast<std::size_t>(font.bytes_per_glyph),
          "the last glyph's bitmap");
  return 0;
}
