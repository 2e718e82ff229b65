// Small synthetic PSF files for the parser tests: glyph i is filled with byte i (mod 256),
// so a glyph index can be read back from its bitmap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gudgeon::test {

using Bytes = std::vector<std::uint8_t>;

inline void append_u16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void append_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift & 0xFF));
}

inline void append_glyphs(Bytes& out, int count, int bytes_per_glyph) {
  for (int glyph = 0; glyph < count; ++glyph)
    out.insert(out.end(), static_cast<std::size_t>(bytes_per_glyph),
               static_cast<std::uint8_t>(glyph & 0xFF));
}

// Version 1: `table` holds per glyph its 16-bit entries without the FFFF terminator.
inline Bytes psf1(int height, bool glyphs_512,
                  const std::vector<std::vector<std::uint16_t>>* table) {
  Bytes out = {0x36, 0x04, static_cast<std::uint8_t>((glyphs_512 ? 0x01 : 0) | (table ? 0x02 : 0)),
               static_cast<std::uint8_t>(height)};
  const int count = glyphs_512 ? 512 : 256;
  append_glyphs(out, count, height);
  if (table) {
    for (int glyph = 0; glyph < count; ++glyph) {
      if (static_cast<std::size_t>(glyph) < table->size()) {
        for (std::uint16_t value : (*table)[static_cast<std::size_t>(glyph)])
          append_u16(out, value);
      }
      append_u16(out, 0xFFFF);
    }
  }
  return out;
}

// Version 2: `table` holds per glyph its raw UTF-8 (and FE) bytes without the FF terminator.
inline Bytes psf2(int width, int height, int count, std::uint32_t header_bytes,
                  const std::vector<std::string>* table) {
  const int bytes_per_glyph = height * ((width + 7) / 8);
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  append_u32(out, 0);
  append_u32(out, header_bytes);
  append_u32(out, table ? 1 : 0);
  append_u32(out, static_cast<std::uint32_t>(count));
  append_u32(out, static_cast<std::uint32_t>(bytes_per_glyph));
  append_u32(out, static_cast<std::uint32_t>(height));
  append_u32(out, static_cast<std::uint32_t>(width));
  out.resize(header_bytes, 0xEE);  // padding a reader must skip
  append_glyphs(out, count, bytes_per_glyph);
  if (table) {
    for (int glyph = 0; glyph < count; ++glyph) {
      if (static_cast<std::size_t>(glyph) < table->size()) {
        for (char c : (*table)[static_cast<std::size_t>(glyph)])
          out.push_back(static_cast<std::uint8_t>(c));
      }
      out.push_back(0xFF);
    }
  }
  return out;
}

}  // namespace gudgeon::test
