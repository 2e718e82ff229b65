// Indexed PNG files of the screen: the framebuffer through the palette in force, written as
// a palette PNG, and a reader that loads such files (and RGB ones) back for golden-image
// tests and screenshot comparison. Every failure of the file or of libpng is a status;
// none is ever passed off as success.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

namespace gudgeon {

class Vga;

enum class PngStatus {
  ok,
  open_failed,   // the file could not be opened
  write_failed,  // writing, flushing or closing failed
  read_failed,   // a damaged or truncated file
  not_png,       // no PNG signature
  bad_image,     // writer input that describes no image
};

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// 6-bit palette component to 8 bits, repeating the top bits so that 63 becomes 255.
constexpr std::uint8_t widen_component(std::uint32_t six_bit) {
  const std::uint32_t c = six_bit & 0x3F;
  return static_cast<std::uint8_t>(c << 2 | c >> 4);
}

// A palette colour 0x00BBGGRR with 6-bit components.
constexpr Rgb8 widen_colour(std::uint32_t bbggrr) {
  return Rgb8{widen_component(bbggrr), widen_component(bbggrr >> 8), widen_component(bbggrr >> 16)};
}

enum class PngKind { indexed, rgb };

struct PngImage {
  PngKind kind = PngKind::indexed;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // indexed: one a pixel, row-major from the top left
  std::vector<Rgb8> palette;          // indexed
  std::vector<Rgb8> rgb;              // rgb: one a pixel

  // The colour of a pixel of either kind; asserts the point and the index are valid.
  Rgb8 colour_at(int x, int y) const;
};

// Receives the encoded file in order, piece by piece; false refuses the piece and ends the
// encoding with write_failed. Lets the caller put the bytes where it likes (an atomic file).
using PngByteWriter = std::function<bool(std::span<const std::uint8_t>)>;

// At most 256 palette entries; every index must name one.
[[nodiscard]] PngStatus encode_indexed_png(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           std::span<const Rgb8> palette,
                                           const PngByteWriter& write);

// A 640 x 480 screen of indices with its 16 palette colours (0x00BBGGRR, 6-bit components),
// widened to 8 bits: what write_png writes for a Vga, from a copy taken earlier.
[[nodiscard]] PngStatus encode_screen_png(std::span<const std::uint8_t> pixels,
                                          const std::array<std::uint32_t, 16>& palette,
                                          const PngByteWriter& write);

// The same into a file at `path`.
[[nodiscard]] PngStatus write_indexed_png(const std::filesystem::path& path, int width, int height,
                                          std::span<const std::uint8_t> indices,
                                          std::span<const Rgb8> palette);

// The 640 x 480 framebuffer with the 16 palette entries of `vga`, widened to 8 bits.
[[nodiscard]] PngStatus write_png(const std::filesystem::path& path, const Vga& vga);

struct PngRead {
  PngStatus status = PngStatus::read_failed;
  PngImage image;
};

// Palette files keep their indices and palette; every other colour type (grey, RGB, with
// or without alpha, 16-bit) is read as RGB with the alpha dropped.
[[nodiscard]] PngRead read_png(const std::filesystem::path& path);

}  // namespace gudgeon
