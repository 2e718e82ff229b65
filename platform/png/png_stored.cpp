/*
 * Encodes an indexed image as a PNG held in memory and passes it on piece by piece. The indices
 * are packed into scanlines, zlib_stored frames these as a zlib stream, and chunk wraps each part
 * with its length and checksum. Two checksums are involved: Adler-32 over the raw scanlines inside
 * the stream, and CRC-32 over each finished chunk. Size, index count and index range are taken as
 * given, so the caller must have checked them.
 */
#include "platform/png/png_stored.h"

#include <array>
#include <string_view>
#include <vector>

namespace gudgeon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Holds the CRC step for each byte value, worked out at compile time, so that crc32 handles a byte
// at a time instead of a bit. The polynomial is in its reflected form, hence the shifts to the
// right.
constexpr std::array<std::uint32_t, 256> crc_table = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// Returns the running value without the closing inversion, which chunk applies.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0xFFFFFFFFu) {
  for (const std::uint8_t b : bytes)
    crc = crc_table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t modulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half. The single
    // byte 5 gives a = 6 and b = 6, thus 0x00060006.
    a = (a + byte) % modulus;
    b = (b + a) % modulus;
  }
  return b << 16 | a;
}

// Most significant byte first, as PNG fields and the zlib trailer require: 640 becomes 00 00 02
// 80.
void put_u32(Bytes& to, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    to.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes chunk(std::string_view type, std::span<const std::uint8_t> data) {
  Bytes out;
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the four length bytes. It is complete before
  // put_u32 grows the vector, which may invalidate this span.
  const auto typed = std::span<const std::uint8_t>(out).subspan(4);
  put_u32(out, crc32(typed) ^ 0xFFFFFFFFu);
  return out;
}

// The filtered scanlines (filter type 0, pixels packed from the high bits) as a zlib stream.
Bytes zlib_stored(std::span<const std::uint8_t> raw) {
  // A stored block has a 16-bit length field. A 640 x 480 image at 4 bits makes 480 * 321 = 154080
  // bytes, split into 65535, 65535 and 23010.
  constexpr std::size_t most_per_block = 65535;
  Bytes out{0x78, 0x01};  // deflate, 32 KiB window, no preset dictionary
  std::size_t at = 0;
  do {
    const std::size_t length = std::min(most_per_block, raw.size() - at);
    const bool last = at + length == raw.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
    // The length goes low byte first, followed by its complement, which decoders check: 23010 is
    // 0x59E2, written E2 59 1D A6.
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  put_u32(out, adler32(raw));
  return out;
}

}  // namespace

bool encode_stored_png(int width, int height, std::span<const std::uint8_t> indices,
                       std::span<const Rgb8> palette, const PngByteWriter& write) {
  int depth = 1;
  // Doubling visits only the depths PNG allows for palettes: 1, 2, 4 and 8. Sixteen colours stop
  // at 4, seventeen need 8.
  while ((std::size_t{1} << depth) < palette.size())
    depth *= 2;
  const auto w = static_cast<std::size_t>(width);
  // Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits and take 3 bytes.
  const std::size_t row_bytes = (w * static_cast<std::size_t>(depth) + 7) / 8;
  Bytes raw;
  raw.reserve((row_bytes + 1) * static_cast<std::size_t>(height));
  const int per_byte = 8 / depth;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw.push_back(0);
    for (std::size_t x = 0; x < w; x += static_cast<std::size_t>(per_byte)) {
      std::uint8_t packed = 0;
      for (int i = 0; i < per_byte; ++i) {
        const std::size_t at = x + static_cast<std::size_t>(i);
        const std::uint8_t index = at < w ? indices[y * w + at] : 0;
        // The leftmost pixel takes the highest bits: at depth 4, indices 3 and 10 pack to 0x3A.
        // Places past the right edge are filled with 0.
        packed = static_cast<std::uint8_t>(packed | index << (8 - depth * (i + 1)));
      }
      raw.push_back(packed);
    }
  }

  Bytes header;
  put_u32(header, static_cast<std::uint32_t>(width));
  put_u32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(depth), 3, 0, 0, 0});  // palette
  Bytes colours;
  for (const Rgb8& c : palette)
    colours.insert(colours.end(), {c.red, c.green, c.blue});

  static constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P',  'N',  'G',
                                                            '\r', '\n', 0x1A, '\n'};
  // The chunk order is fixed by the format, and && stops at the first piece refused.
  return write(signature) && write(chunk("IHDR", header)) && write(chunk("PLTE", colours)) &&
         write(chunk("IDAT", zlib_stored(raw))) && write(chunk("IEND", {}));
}

}  // namespace gudgeon
