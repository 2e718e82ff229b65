// Reading PNG files back. As in the writer, the functions that call setjmp hold nothing
// with a destructor; the image buffers are sized between the two libpng phases.
#include <png.h>

#include <cassert>
#include <cstdio>

#include "platform/png/png.h"

namespace gudgeon {
namespace {

// Guards the memory of a test run against a damaged header; the screen is 640 x 480.
constexpr png_uint_32 max_side_px = 8192;

// libpng requires that its error handler never returns. The jump lands in the setjmp armed by
// read_header or read_rows, which then returns false.
[[noreturn]] void on_png_error(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}

void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns the libpng read state and the file.
class Decoder {
 public:
  // Takes over the file even when libpng cannot allocate its structs; ready() tells the caller,
  // and the destructor closes the file either way.
  explicit Decoder(std::FILE* file) : file_(file) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (png_ != nullptr)
      info_ = png_create_info_struct(png_);
  }
  // A copy would destroy the same libpng structs and close the same file twice.
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    if (png_ != nullptr)
      png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    std::fclose(file_);
  }

  bool ready() const { return png_ != nullptr && info_ != nullptr; }

  // Reads the header and sets the transformations to one byte an index, or RGB 8-bit.
  bool read_header(PngKind& kind, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(png_)))
      return false;
    png_init_io(png_, file_);
    // read_png has already consumed the eight signature bytes, so libpng must not look for them
    // again.
    png_set_sig_bytes(png_, 8);
    // Must come before png_read_info, which then raises an error for an oversized header before
    // any buffer is sized from it.
    png_set_user_limits(png_, max_side_px, max_side_px);
    png_read_info(png_, info_);
    width = png_get_image_width(png_, info_);
    height = png_get_image_height(png_, info_);
    if (png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE) {
      kind = PngKind::indexed;
      // Indices of 1, 2 or 4 bits are spread to one byte each, with their values unchanged.
      png_set_packing(png_);
    } else {
      kind = PngKind::rgb;
      // Widens grey below 8 bits and turns a transparency chunk into an alpha channel, which the
      // strip below removes again.
      png_set_expand(png_);
      png_set_strip_16(png_);
      png_set_strip_alpha(png_);
      png_set_gray_to_rgb(png_);
    }
    png_set_interlace_handling(png_);
    // Recomputes the row size for the transformations above; row_bytes() reports the file's own
    // layout until this has run.
    png_read_update_info(png_, info_);
    return true;
  }

  // Copies the palette, up to 256 entries.
  int read_palette(png_color* colours) {
    png_colorp palette = nullptr;
    int count = 0;
    // Without a palette the count is 0, and read_png then rejects the file at its first index.
    if (png_get_PLTE(png_, info_, &palette, &count) != PNG_INFO_PLTE)
      return 0;
    for (int i = 0; i < count && i < 256; ++i)
      colours[i] = palette[i];
    return count;
  }

  std::size_t row_bytes() const { return png_get_rowbytes(png_, info_); }

  bool read_rows(png_bytepp rows) {
    // The jump target has to be armed again here, since read_header has returned and jumping into
    // its dead frame is undefined.
    if (setjmp(png_jmpbuf(png_)))
      return false;
    png_read_image(png_, rows);
    // Reads on to the end chunk, so a file cut off after its pixel data fails too.
    png_read_end(png_, nullptr);
    return true;
  }

 private:
  std::FILE* file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

PngRead failed(PngStatus status) {
  return PngRead{status, PngImage{}};
}

}  // namespace

Rgb8 PngImage::colour_at(int x, int y) const {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  // Row-major position: in a 640 pixel wide image, point (3, 2) is element 2 * 640 + 3 = 1283.
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  if (kind == PngKind::rgb)
    return rgb[at];
  assert(indices[at] < palette.size());
  return palette[indices[at]];
}

PngRead read_png(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return failed(PngStatus::open_failed);
  png_byte signature[8] = {};
  // A file shorter than eight bytes, an empty one included, counts as not_png and not as
  // read_failed.
  const bool has_signature = std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                             png_sig_cmp(signature, 0, sizeof signature) == 0;
  if (!has_signature) {
    std::fclose(file);
    return failed(PngStatus::not_png);
  }
  // From here on the decoder closes the file on every return; closing it by hand as above would
  // close it twice.
  Decoder decoder(file);
  PngKind kind = PngKind::indexed;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!decoder.ready() || !decoder.read_header(kind, width, height))
    return failed(PngStatus::read_failed);
  const std::size_t bytes_per_pixel = kind == PngKind::indexed ? 1 : 3;
  // The rows below are spaced by this size, so a different one would let libpng write past them. A
  // 640 pixel row must be 640 bytes indexed or 1920 as RGB.
  if (decoder.row_bytes() != width * bytes_per_pixel)
    return failed(PngStatus::read_failed);

  std::vector<png_byte> pixels(static_cast<std::size_t>(height) * width * bytes_per_pixel);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = pixels.data() + static_cast<std::size_t>(y) * width * bytes_per_pixel;
  if (!decoder.read_rows(rows.data()))
    return failed(PngStatus::read_failed);

  PngRead result{PngStatus::ok, PngImage{}};
  PngImage& image = result.image;
  image.kind = kind;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  if (kind == PngKind::indexed) {
    png_color colours[256] = {};
    const int count = decoder.read_palette(colours);
    for (int i = 0; i < count; ++i)
      image.palette.push_back(Rgb8{colours[i].red, colours[i].green, colours[i].blue});
    image.indices = std::move(pixels);
    // Rejecting stray indices here lets colour_at look up the palette of any image returned with
    // ok.
    for (const std::uint8_t index : image.indices) {
      if (index >= image.palette.size())
        return failed(PngStatus::read_failed);
    }
  } else {
    image.rgb.reserve(pixels.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3)
      image.rgb.push_back(Rgb8{pixels[i], pixels[i + 1], pixels[i + 2]});
  }
  return result;
}

}  // namespace gudgeon
