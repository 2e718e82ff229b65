// Writing palette PNGs. libpng reports errors by longjmp, so the function that calls
// setjmp holds nothing with a destructor; the C++ side lives in its callers. A build
// without libpng encodes with png_stored.h instead.
#if GUDGEON_PNG_STORED
#include "platform/png/png_stored.h"
#else
#include <png.h>
#endif

#include <cstdio>

#include "platform/png/png.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

#if !GUDGEON_PNG_STORED

struct Encoding {
  const PngByteWriter* write = nullptr;
  int width = 0;
  int height = 0;
  int bit_depth = 8;
  const png_byte* indices = nullptr;
  const png_color* palette = nullptr;
  int palette_size = 0;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// Holds nothing with a destructor: png_error leaves it by longjmp.
void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  const auto* write = static_cast<const PngByteWriter*>(png_get_io_ptr(png));
  if (!(*write)(std::span<const std::uint8_t>(data, length)))
    png_error(png, "write refused");
}

void on_png_flush(png_structp /*png*/) {}

// The 16 colours of the screen take 4 bits a pixel, half the file of 8.
int smallest_bit_depth(std::size_t palette_size) {
  int depth = 1;
  while ((std::size_t{1} << depth) < palette_size)
    depth *= 2;
  return depth;
}

// True when libpng handed the whole image to the writer.
bool encode(const Encoding& job) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (png == nullptr)
    return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, const_cast<PngByteWriter*>(job.write), on_png_write, on_png_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
               job.bit_depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, job.palette, job.palette_size);
  png_write_info(png, info);
  png_set_packing(png);  // rows hold one index a byte; libpng packs them to the bit depth
  for (int y = 0; y < job.height; ++y)
    png_write_row(png,
                  job.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(job.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

}  // namespace

PngStatus encode_indexed_png(int width, int height, std::span<const std::uint8_t> indices,
                             std::span<const Rgb8> palette, const PngByteWriter& write) {
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
      indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return PngStatus::bad_image;
  for (const std::uint8_t index : indices) {
    if (index >= palette.size())
      return PngStatus::bad_image;
  }
#if GUDGEON_PNG_STORED
  return encode_stored_png(width, height, indices, palette, write) ? PngStatus::ok
                                                                   : PngStatus::write_failed;
#else
  std::vector<png_color> colours;
  for (const Rgb8& c : palette)
    colours.push_back(png_color{c.red, c.green, c.blue});

  Encoding job;
  job.write = &write;
  job.width = width;
  job.height = height;
  job.bit_depth = smallest_bit_depth(palette.size());
  job.indices = indices.data();
  job.palette = colours.data();
  job.palette_size = static_cast<int>(colours.size());
  return encode(job) ? PngStatus::ok : PngStatus::write_failed;
#endif
}

PngStatus write_indexed_png(const std::filesystem::path& path, int width, int height,
                            std::span<const std::uint8_t> indices, std::span<const Rgb8> palette) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return PngStatus::open_failed;
  const PngStatus encoded =
      encode_indexed_png(width, height, indices, palette, [&](std::span<const std::uint8_t> bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      });
  // A full disk shows only when the buffered bytes are flushed, so both checks count.
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (encoded != PngStatus::ok)
    return encoded;
  return flushed && closed ? PngStatus::ok : PngStatus::write_failed;
}

PngStatus encode_screen_png(std::span<const std::uint8_t> pixels,
                            const std::array<std::uint32_t, 16>& palette,
                            const PngByteWriter& write) {
  std::vector<Rgb8> colours;
  for (const std::uint32_t colour : palette)
    colours.push_back(widen_colour(colour));
  return encode_indexed_png(graphics_width_px, graphics_height_px, pixels, colours, write);
}

PngStatus write_png(const std::filesystem::path& path, const Vga& vga) {
  std::vector<Rgb8> palette;
  for (const std::uint32_t colour : vga.palette())
    palette.push_back(widen_colour(colour));
  return write_indexed_png(path, graphics_width_px, graphics_height_px, vga.pixels(), palette);
}

}  // namespace gudgeon
