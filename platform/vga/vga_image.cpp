// Images of screen areas in the planar layout documented in vga.h: four bit planes a row,
// as the adapter's memory holds them, and a 16-bit header for width and height.
#include "platform/vga/vga.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace gudgeon {
namespace {

// Packs a rectangle of pixels into a byte buffer and draws such a buffer back. Measuring and
// capturing share box_size and image_bytes, so a buffer of the size image_size reports is large
// enough for get_image with the same corners. put_image takes the dimensions from the header alone
// and checks the buffer length against them before it reads pixel data. Pixels off the screen are
// stored as zero on capture and skipped on drawing. The _w forms convert their points with
// view_coordinates and hand over to the pixel versions.
constexpr int planes = 4;
constexpr std::int64_t max_side_px = 0xFFFF;  // what the 16-bit header can hold

std::int64_t row_plane_bytes(std::int64_t width) {
  // Rounds up, so each row of a plane starts on a byte: 8 pixels take 1 byte, 9 take 2.
  return (width + 7) / 8;
}

std::int64_t image_bytes(std::int64_t width, std::int64_t height) {
  return image_header_bytes + height * planes * row_plane_bytes(width);
}

// Width and height of a box with inclusive corners; zero for one the header cannot hold.
std::pair<std::int64_t, std::int64_t> box_size(int x1, int y1, int x2, int y2) {
  // The subtraction is done in int, so extreme corners don't wrap: -32768 to 32767 gives 65536,
  // one more than the header can hold, and the box is refused.
  const std::int64_t width = std::abs(x2 - x1) + 1;
  const std::int64_t height = std::abs(y2 - y1) + 1;
  if (width > max_side_px || height > max_side_px)
    return {0, 0};
  return {width, height};
}

void put_u16(std::span<std::uint8_t> buffer, std::size_t at, std::int64_t value) {
  // Low byte first: 320 is stored as 0x40, 0x01, the order get_u16 reads.
  buffer[at] = static_cast<std::uint8_t>(value & 0xFF);
  buffer[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

int get_u16(std::span<const std::uint8_t> buffer, std::size_t at) {
  return buffer[at] | buffer[at + 1] << 8;
}

}  // namespace

std::int32_t Vga::image_size(std::int16_t x1, std::int16_t y1, std::int16_t x2,
                             std::int16_t y2) const {
  const auto [width, height] = box_size(x1, y1, x2, y2);
  if (width == 0)
    return 0;
  // At most 4 + 65535 x 4 x 8192, below the 32-bit limit.
  return static_cast<std::int32_t>(image_bytes(width, height));
}

std::int32_t Vga::image_size_w(double x1, double y1, double x2, double y2) const {
  const PixelPoint a = view_coordinates(x1, y1);
  const PixelPoint b = view_coordinates(x2, y2);
  return image_size(a.x, a.y, b.x, b.y);
}

void Vga::get_image(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                    std::span<std::uint8_t> buffer) const {
  const auto [width, height] = box_size(x1, y1, x2, y2);
  // Zero width is box_size's refusal. A buffer that is too short is left untouched, header
  // included.
  if (width == 0 || static_cast<std::int64_t>(buffer.size()) < image_bytes(width, height))
    return;
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const auto plane_bytes = static_cast<std::size_t>(row_plane_bytes(width));
  put_u16(buffer, 0, width);
  put_u16(buffer, 2, height);
  auto data =
      buffer.subspan(image_header_bytes, static_cast<std::size_t>(height) * planes * plane_bytes);
  // The loop below only sets bits and skips pixels off the screen, so old buffer contents would
  // show through there and in the padding bits without this.
  std::fill(data.begin(), data.end(), std::uint8_t{0});
  for (int row = 0; row < height; ++row) {
    const int y = top + row;
    if (y < 0 || y >= graphics_height_px)
      continue;
    const auto row_data = data.subspan(static_cast<std::size_t>(row) * planes * plane_bytes);
    const int first = std::max(0, -left);
    const int last = std::min(static_cast<int>(width) - 1, graphics_width_px - 1 - left);
    for (int column = first; column <= last; ++column) {
      const std::uint8_t value = pixel_at(left + column, y);
      const auto byte = static_cast<std::size_t>(column / 8);
      // The leftmost pixel sits in the highest bit: column 10 is bit 0x20 of byte 1.
      const auto bit = static_cast<std::uint8_t>(0x80 >> (column % 8));
      for (int plane = 0; plane < planes; ++plane) {
        if (value >> plane & 1)
          row_data[static_cast<std::size_t>(plane) * plane_bytes + byte] |= bit;
      }
    }
  }
}

void Vga::get_image_w(double x1, double y1, double x2, double y2,
                      std::span<std::uint8_t> buffer) const {
  const PixelPoint a = view_coordinates(x1, y1);
  const PixelPoint b = view_coordinates(x2, y2);
  get_image(a.x, a.y, b.x, b.y, buffer);
}

void Vga::put_image(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> buffer,
                    PutAction action) {
  // The length test must come before get_u16 reads the header.
  if (action != PutAction::pset || buffer.size() < image_header_bytes)
    return;
  const int width = get_u16(buffer, 0);
  const int height = get_u16(buffer, 2);
  if (width == 0 || height == 0 ||
      static_cast<std::int64_t>(buffer.size()) < image_bytes(width, height))
    return;
  const auto plane_bytes = static_cast<std::size_t>(row_plane_bytes(width));
  const auto data = buffer.subspan(image_header_bytes);
  // With y = -5 drawing starts at image row 5. An image wholly off the screen leaves the last
  // index below the first, so the loops do nothing.
  const int first_row = std::max(0, -y);
  const int last_row = std::min(height - 1, graphics_height_px - 1 - y);
  const int first_column = std::max(0, -x);
  const int last_column = std::min(width - 1, graphics_width_px - 1 - x);
  for (int row = first_row; row <= last_row; ++row) {
    const auto row_data = data.subspan(static_cast<std::size_t>(row) * planes * plane_bytes);
    for (int column = first_column; column <= last_column; ++column) {
      const auto byte = static_cast<std::size_t>(column / 8);
      // Mirrors the bit order of get_image: column 10 gives shift 5, which brings bit 0x20 down to
      // bit 0.
      const int shift = 7 - column % 8;
      std::uint8_t value = 0;
      for (int plane = 0; plane < planes; ++plane)
        value |= static_cast<std::uint8_t>(
            (row_data[static_cast<std::size_t>(plane) * plane_bytes + byte] >> shift & 1) << plane);
      pixel_at(x + column, y + row) = value;
    }
  }
  // Counts once per call, and only if both ranges hold a pixel, so that at least one was written.
  if (first_row <= last_row && first_column <= last_column)
    ++generation_;
}

void Vga::put_image_w(double x, double y, std::span<const std::uint8_t> buffer, PutAction action) {
  const PixelPoint p = view_coordinates(x, y);
  put_image(p.x, p.y, buffer, action);
}

}  // namespace gudgeon
