/*
 * Reads a PSF font from a span of bytes. The magic bytes choose the version, that version's parser
 * checks the header and fills in the sizes, and finish copies the bitmaps and hands the remaining
 * bytes to the matching table reader. A failure at any stage returns an error and no font, so a
 * caller never sees a half-read one.
 */
#include "platform/font/psf.h"

#include <cassert>

namespace gudgeon {
namespace {

constexpr std::uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr std::uint8_t psf1_mode_512 = 0x01;
constexpr std::uint8_t psf1_mode_has_table = 0x02;
constexpr std::uint8_t psf1_mode_has_sequences = 0x04;  // implies a table
constexpr std::size_t psf1_header_bytes = 4;
constexpr std::uint16_t psf1_separator = 0xFFFF;
constexpr std::uint16_t psf1_sequence_start = 0xFFFE;

constexpr std::uint8_t psf2_magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t psf2_flag_has_table = 0x01;
constexpr std::size_t psf2_header_bytes = 32;
constexpr std::uint8_t psf2_separator = 0xFF;
constexpr std::uint8_t psf2_sequence_start = 0xFE;

// Generous limits: they only keep a hostile header from asking for gigabytes.
constexpr std::uint32_t max_glyphs = 65536;
// Together with the glyph limit this bounds the bitmaps: 256 rows of 32 bytes are 8192 bytes a
// glyph, and 65536 of those are 512 MiB.
constexpr std::uint32_t max_glyph_side_px = 256;

// Little-endian; the caller must know that four bytes exist from `at`. Each byte is widened to
// unsigned first, as the top one shifted as an int could reach the sign bit.
std::uint32_t read_u32(std::span<const std::uint8_t> data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// try_emplace leaves an existing entry alone, so a later glyph cannot take over a code point.
void map_code_point(PsfFont& font, char32_t code_point, int glyph) {
  font.unicode.try_emplace(code_point, glyph);
}

// Version 1 table: per glyph, 16-bit little-endian code points, then optional sequences
// each introduced by FFFE, then FFFF.
bool read_psf1_table(std::span<const std::uint8_t> table, PsfFont& font) {
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at + 2 > table.size())
        return false;
      // Low byte first: the bytes 41 00 give 0x0041.
      const auto value = static_cast<std::uint16_t>(table[at] | table[at + 1] << 8);
      at += 2;
      if (value == psf1_separator)
        break;
      // The flag holds until the separator, so everything after the first sequence mark is
      // skipped: 0041 FFFE 0065 0301 FFFF maps only 0x41.
      if (value == psf1_sequence_start)
        in_sequences = true;
      else if (!in_sequences)
        map_code_point(font, value, glyph);
    }
  }
  return true;
}

// Decodes one UTF-8 code point at `at`; nullopt for a malformed or truncated one.
std::optional<char32_t> decode_utf8(std::span<const std::uint8_t> text, std::size_t& at) {
  // `at` must be inside the text; it moves only when a whole code point has been accepted.
  const std::uint8_t lead = text[at];
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int continuation = 0;
  if ((lead & 0xE0) == 0xC0)
    continuation = 1;
  else if ((lead & 0xF0) == 0xE0)
    continuation = 2;
  else if ((lead & 0xF8) == 0xF0)
    continuation = 3;
  else
    return std::nullopt;
  constexpr char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};  // overlong forms below these
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t value = lead & (0x3F >> continuation);
  if (at + 1 + continuation > text.size())
    return std::nullopt;
  for (int i = 1; i <= continuation; ++i) {
    const std::uint8_t byte = text[at + i];
    if ((byte & 0xC0) != 0x80)
      return std::nullopt;
    value = value << 6 | (byte & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // The overlong form C1 81 would decode to 0x41, which is below 0x80 and so refused.
  if (value < smallest[continuation] || value > 0x10FFFF || surrogate)
    return std::nullopt;
  at += 1 + continuation;
  return value;
}

// Version 2 table: per glyph, UTF-8 code points, then optional sequences each introduced
// by FE, then FF. FE and FF never occur inside UTF-8.
bool read_psf2_table(std::span<const std::uint8_t> table, PsfFont& font) {
  std::size_t at = 0;
  for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
    bool in_sequences = false;
    for (;;) {
      if (at >= table.size())
        return false;
      // Both marks must be tested before decoding, since decode_utf8 rejects FE and FF as lead
      // bytes.
      if (table[at] == psf2_separator) {
        ++at;
        break;
      }
      if (table[at] == psf2_sequence_start) {
        ++at;
        in_sequences = true;
        continue;
      }
      const std::optional<char32_t> code_point = decode_utf8(table, at);
      if (!code_point)
        return false;
      if (!in_sequences)
        map_code_point(font, *code_point, glyph);
    }
  }
  return true;
}

PsfParse fail(PsfError error) {
  return PsfParse{std::nullopt, error};
}

PsfParse finish(PsfFont font, std::span<const std::uint8_t> data, std::size_t glyphs_at,
                bool has_table, bool (*read_table)(std::span<const std::uint8_t>, PsfFont&)) {
  const std::size_t glyph_bytes =
      static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.bytes_per_glyph);
  // In version 2 glyphs_at comes from the header and may lie beyond the data; testing that first
  // keeps the subtraction from wrapping round.
  if (glyphs_at > data.size() || data.size() - glyphs_at < glyph_bytes)
    return fail(PsfError::truncated);
  const auto glyphs = data.subspan(glyphs_at, glyph_bytes);
  font.bitmaps.assign(glyphs.begin(), glyphs.end());
  font.has_unicode_table = has_table;
  // The table starts right after the last bitmap. An empty one fails, because even the first glyph
  // needs its separator; bytes after the last glyph's separator are ignored.
  if (has_table && !read_table(data.subspan(glyphs_at + glyph_bytes), font))
    return fail(PsfError::bad_unicode_table);
  return PsfParse{std::move(font), PsfError::none};
}

PsfParse parse_psf1(std::span<const std::uint8_t> data) {
  if (data.size() < psf1_header_bytes)
    return fail(PsfError::truncated);
  const std::uint8_t mode = data[2];
  PsfFont font;
  font.version = 1;
  // Version 1 stores no width: a row is one byte, so the height is also the byte count of a glyph.
  font.width_px = 8;
  font.height_px = data[3];
  font.bytes_per_glyph = data[3];
  font.glyph_count = (mode & psf1_mode_512) ? 512 : 256;
  if (font.height_px == 0)
    return fail(PsfError::bad_header);
  const bool has_table = (mode & (psf1_mode_has_table | psf1_mode_has_sequences)) != 0;
  return finish(std::move(font), data, psf1_header_bytes, has_table, read_psf1_table);
}

PsfParse parse_psf2(std::span<const std::uint8_t> data) {
  if (data.size() < psf2_header_bytes)
    return fail(PsfError::truncated);
  const std::uint32_t header_bytes = read_u32(data, 8);
  const std::uint32_t flags = read_u32(data, 12);
  const std::uint32_t glyph_count = read_u32(data, 16);
  const std::uint32_t bytes_per_glyph = read_u32(data, 20);
  const std::uint32_t height_px = read_u32(data, 24);
  const std::uint32_t width_px = read_u32(data, 28);
  // Rows are rounded up to whole bytes: a 9x16 glyph needs (9 + 7) / 8 = 2 bytes a row and must
  // state 32. The sides are checked before they are multiplied, so the product cannot overflow.
  if (header_bytes < psf2_header_bytes || glyph_count == 0 || glyph_count > max_glyphs ||
      width_px == 0 || width_px > max_glyph_side_px || height_px == 0 ||
      height_px > max_glyph_side_px || bytes_per_glyph != height_px * ((width_px + 7) / 8))
    return fail(PsfError::bad_header);
  PsfFont font;
  font.version = 2;
  font.width_px = static_cast<int>(width_px);
  font.height_px = static_cast<int>(height_px);
  font.glyph_count = static_cast<int>(glyph_count);
  font.bytes_per_glyph = static_cast<int>(bytes_per_glyph);
  // The glyphs start where the header says it ends, so a header longer than 32 bytes is skipped
  // over.
  return finish(std::move(font), data, header_bytes, (flags & psf2_flag_has_table) != 0,
                read_psf2_table);
}

}  // namespace

// The result is a view into bitmaps, valid only while the font lives and its bitmaps stay
// unchanged.
std::span<const std::uint8_t> PsfFont::glyph_bitmap(int index) const {
  assert(index >= 0 && index < glyph_count);
  return std::span<const std::uint8_t>(bitmaps).subspan(
      static_cast<std::size_t>(index) * static_cast<std::size_t>(bytes_per_glyph),
      static_cast<std::size_t>(bytes_per_glyph));
}

std::optional<int> PsfFont::glyph_index(char32_t code_point) const {
  const auto found = unicode.find(code_point);
  if (found == unicode.end())
    return std::nullopt;
  return found->second;
}

// The lengths are tested before the bytes are read, so empty data ends as bad_magic.
PsfParse parse_psf(std::span<const std::uint8_t> data) {
  if (data.size() >= 2 && data[0] == psf1_magic[0] && data[1] == psf1_magic[1])
    return parse_psf1(data);
  if (data.size() >= 4 && data[0] == psf2_magic[0] && data[1] == psf2_magic[1] &&
      data[2] == psf2_magic[2] && data[3] == psf2_magic[3])
    return parse_psf2(data);
  return fail(PsfError::bad_magic);
}

}  // namespace gudgeon
