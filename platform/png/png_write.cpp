// Writing palette PNGs. libpng reports errors by longjmp, so the function that calls
// setjmp holds nothing with a destructor; the C++ side lives in its callers.
#include <png.h>

#include <cstdio>

#include "platform/png/png.h"
#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

struct Encoding {
  std::FILE* file = nullptr;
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

// The 16 colours of the screen take 4 bits a pixel, half the file of 8.
int smallest_bit_depth(std::size_t palette_size) {
  int depth = 1;
  while ((std::size_t{1} << depth) < palette_size)
    depth *= 2;
  return depth;
}

// True when libpng wrote the whole image into the stream.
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
  png_init_io(png, job.file);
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

}  // namespace

PngStatus write_indexed_png(const std::filesystem::path& path, int width, int height,
                            std::span<const std::uint8_t> indices, std::span<const Rgb8> palette) {
  if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
      indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return PngStatus::bad_image;
  for (const std::uint8_t index : indices) {
    if (index >= palette.size())
      return PngStatus::bad_image;
  }
  std::vector<png_color> colours;
  for (const Rgb8& c : palette)
    colours.push_back(png_color{c.red, c.green, c.blue});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return PngStatus::open_failed;
  Encoding job;
  job.file = file;
  job.width = width;
  job.height = height;
  job.bit_depth = smallest_bit_depth(palette.size());
  job.indices = indices.data();
  job.palette = colours.data();
  job.palette_size = static_cast<int>(colours.size());
  const bool encoded = encode(job);
  // A full disk shows only when the buffered bytes are flushed, so both checks count.
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return encoded && flushed && closed ? PngStatus::ok : PngStatus::write_failed;
}

PngStatus write_png(const std::filesystem::path& path, const Vga& vga) {
  std::vector<Rgb8> palette;
  for (const std::uint32_t colour : vga.palette())
    palette.push_back(widen_colour(colour));
  return write_indexed_png(path, graphics_width_px, graphics_height_px, vga.pixels(), palette);
}

}  // namespace gudgeon
