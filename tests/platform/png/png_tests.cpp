/*
 * Writes screens and small indexed images as PNG files, reads them back and compares indices,
 * palettes and status codes. Screen tests share a fixture that paints a known 16-colour pattern.
 * Files of other colour types come from libpng directly, and damaged ones are made by editing the
 * bytes of a good file. Paths are built from the running test's name, so the path helper has to be
 * called from inside a test.
 */
#include "platform/png/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vga/vga.h"

namespace gudgeon {
namespace {

namespace fs = std::filesystem;

// A file of its own per test, since ctest runs the tests side by side.
fs::path scratch_file(const std::string& extension = ".png") {
  const fs::path dir = fs::path(GUDGEON_BINARY_DIR) / "png_tests";
  fs::create_directories(dir);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // A test that needs several files passes different extensions; two calls with the same one give
  // the same path.
  return dir / (std::string(test->test_suite_name()) + "." + test->name() + extension);
}

// A file that can't be opened gives an empty vector and no error, so callers that index into the
// result check its size first or have already asserted that the write succeeded.
std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is replaced. The stream is closed on return, so the bytes can be read back at
// once.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The six bits move up by two and the top two fill the gap: 21 gives 21 * 4 + 1 = 85, and 63 gives
// 252 + 3 = 255, where a plain shift would stop at 252. 0x7F has a seventh bit set and must come
// out as 63 does.
TEST(PngWiden, RepeatsTheTopBitsSoTheRangeEndsMeet) {
  const struct {
    std::uint32_t six_bit;
    std::uint8_t eight_bit;
  } cases[] = {{0, 0}, {1, 4}, {16, 65}, {21, 85}, {32, 130}, {42, 170}, {63, 255}, {0x7F, 255}};
  for (const auto& c : cases)
    EXPECT_EQ(widen_component(c.six_bit), c.eight_bit) << c.six_bit;
  // Red is in the lowest byte and blue in the third: 0x01 becomes 4, 0x20 becomes 130 and 0x3F
  // becomes 255.
  EXPECT_EQ(widen_colour(0x003F2001), (Rgb8{4, 130, 255}));
}

class PngScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    vga.set_video_mode(video_mode_graphics);
    std::array<std::uint32_t, 16> colours{};
    // Red rises by 4 per entry, green falls by 1 and blue stays at 32, so the 16 entries differ
    // and swapped components would show. Entry 15 is 60, 48, 32.
    for (std::uint32_t i = 0; i < 16; ++i)
      colours[i] = (i * 4) | (63 - i) << 8 | 32 << 16;
    vga.remap_all_palette(colours);
    for (std::int16_t y = 0; y < graphics_height_px; ++y) {
      for (std::int16_t x = 0; x < graphics_width_px; ++x) {
        // Blocks of 7 by 5 pixels step through the 16 colours. Neither size is even, so block
        // edges fall on both halves of the bytes when two pixels are packed into one. Pixel (7, 0)
        // has index 1.
        vga.set_colour(static_cast<std::int16_t>((x / 7 + y / 5) % 16));
        vga.set_pixel(x, y);
      }
    }
  }
  Vga vga;
};

TEST_F(PngScreen, RoundTripKeepsEveryIndexAndTheWidenedPalette) {
  const fs::path path = scratch_file();
  ASSERT_EQ(write_png(path, vga), PngStatus::ok);
  const PngRead read = read_png(path);
  ASSERT_EQ(read.status, PngStatus::ok);
  const PngImage& image = read.image;
  EXPECT_EQ(image.kind, PngKind::indexed);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  // The sizes must match before the comparison below, because std::equal with three iterators
  // reads as many screen pixels as the image has indices.
  ASSERT_EQ(image.indices.size(), vga.pixels().size());
  EXPECT_TRUE(std::equal(image.indices.begin(), image.indices.end(), vga.pixels().begin()));
  ASSERT_EQ(image.palette.size(), 16u);
  EXPECT_EQ(image.palette[0], (Rgb8{0, 255, 130}));     // components 0, 63, 32
  EXPECT_EQ(image.palette[15], (Rgb8{243, 195, 130}));  // 60, 48, 32
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(image.palette[i], widen_colour(vga.palette()[i])) << i;
  EXPECT_EQ(image.colour_at(7, 0), image.palette[1]);
}

TEST_F(PngScreen, FileIsAFourBitPalettePng) {
  const fs::path path = scratch_file();
  ASSERT_EQ(write_png(path, vga), PngStatus::ok);
  const std::vector<std::uint8_t> bytes = file_bytes(path);
  // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 for the length, 4 for the type,
  // 13 of data and 4 of checksum. The offsets used below lie inside that.
  ASSERT_GT(bytes.size(), 33u);
  // The IHDR chunk follows the signature: length, type, width, height, depth, colour type.
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(bytes[24], 4);  // bit depth
  EXPECT_EQ(bytes[25], 3);  // palette colour type
}

TEST_F(PngScreen, AFileThatCannotBeOpenedIsReported) {
  EXPECT_EQ(write_png(fs::path(GUDGEON_BINARY_DIR) / "no such dir" / "x.png", vga),
            PngStatus::open_failed);
}

// On Linux /dev/full opens normally and fails writes with "no space left", which separates
// write_failed from open_failed.
TEST_F(PngScreen, AFullDeviceIsAWriteFailure) {
  if (!fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(write_png("/dev/full", vga), PngStatus::write_failed);
}

TEST_F(PngScreen, AWriterGetsTheSameBytesAsTheFile) {
  const fs::path path = scratch_file();
  ASSERT_EQ(write_png(path, vga), PngStatus::ok);
  std::vector<std::uint8_t> handed;
  const PngStatus status =
      encode_screen_png(vga.pixels(), vga.palette(), [&](std::span<const std::uint8_t> bytes) {
        // The encoder may hand over its output in several pieces, so they are appended in order
        // before the comparison.
        handed.insert(handed.end(), bytes.begin(), bytes.end());
        return true;
      });
  ASSERT_EQ(status, PngStatus::ok);
  EXPECT_EQ(handed, file_bytes(path));
}

// A refusal has to stop the encoder for good: the status is write_failed and the writer isn't
// called again.
TEST_F(PngScreen, AWriterThatRefusesEndsTheEncodingAsAWriteFailure) {
  const fs::path path = scratch_file();
  ASSERT_EQ(write_png(path, vga), PngStatus::ok);
  const std::size_t size = file_bytes(path).size();
  // Refused at once, half-way, and at the very last byte.
  for (const std::size_t refuse_after : {std::size_t{0}, size / 2, size - 1}) {
    std::size_t taken = 0;
    int calls_after_refusal = 0;
    bool refused = false;
    const PngStatus status =
        encode_screen_png(vga.pixels(), vga.palette(), [&](std::span<const std::uint8_t> bytes) {
          if (refused)
            ++calls_after_refusal;
          // A piece that would take the total past the limit is refused whole. With a limit of
          // size - 1 that is the piece completing the file, so even a refusal at the very end must
          // not be reported as ok.
          if (taken + bytes.size() > refuse_after) {
            refused = true;
            return false;
          }
          taken += bytes.size();
          return true;
        });
    EXPECT_EQ(status, PngStatus::write_failed) << refuse_after;
    EXPECT_TRUE(refused) << refuse_after;
    EXPECT_EQ(calls_after_refusal, 0) << refuse_after;
  }
}

// The first call is a valid image, and the others break one rule or more: 3 x 2 needs six indices
// but gets four, an index of 2 points past a two-colour palette, and 257 colours are more than a
// PNG palette can hold.
TEST(PngWrite, InputThatDescribesNoImageIsRefused) {
  const fs::path path = scratch_file();
  const std::vector<Rgb8> two = {{0, 0, 0}, {255, 255, 255}};
  const std::vector<std::uint8_t> four = {0, 1, 1, 0};
  EXPECT_EQ(write_indexed_png(path, 2, 2, four, two), PngStatus::ok);
  EXPECT_EQ(write_indexed_png(path, 3, 2, four, two), PngStatus::bad_image);
  EXPECT_EQ(write_indexed_png(path, 0, 0, {}, two), PngStatus::bad_image);
  EXPECT_EQ(write_indexed_png(path, 2, 2, four, {}), PngStatus::bad_image);
  EXPECT_EQ(write_indexed_png(path, 2, 2, std::vector<std::uint8_t>{0, 1, 2, 0}, two),
            PngStatus::bad_image);
  EXPECT_EQ(write_indexed_png(path, 1, 1, std::vector<std::uint8_t>{0}, std::vector<Rgb8>(257)),
            PngStatus::bad_image);
}

// 256 colours need eight bits per pixel. The 16 x 16 image uses each index once, in descending
// order, so a mix-up between pixel position and palette index would show.
TEST(PngWrite, EightBitPalettesRoundTripToo) {
  const fs::path path = scratch_file();
  std::vector<Rgb8> palette;
  std::vector<std::uint8_t> indices;
  for (int i = 0; i < 256; ++i) {
    palette.push_back(Rgb8{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    indices.push_back(static_cast<std::uint8_t>(255 - i));
  }
  ASSERT_EQ(write_indexed_png(path, 16, 16, indices, palette), PngStatus::ok);
  const PngRead read = read_png(path);
  ASSERT_EQ(read.status, PngStatus::ok);
  EXPECT_EQ(read.image.indices, indices);
  EXPECT_EQ(read.image.palette, palette);
}

// Writes a file of another colour type through libpng's simplified interface.
void write_other_png(const fs::path& path, png_uint_32 format, int width, int height,
                     const std::vector<std::uint8_t>& samples) {
  // libpng requires the structure to be zeroed and its version set before use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.format = format;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  // The assertion returns from this helper and not from the calling test, which goes on to its
  // read and fails there too. A row stride of 0 lets libpng work it out from the width and format.
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, samples.data(), 0, nullptr), 0);
}

TEST(PngRead, RgbAndGreyFilesAreReadAsRgbWithoutAlpha) {
  const fs::path rgb = scratch_file(".rgb.png");
  write_other_png(rgb, PNG_FORMAT_RGB, 2, 1, {255, 0, 0, 10, 20, 30});
  const PngRead read_rgb = read_png(rgb);
  ASSERT_EQ(read_rgb.status, PngStatus::ok);
  EXPECT_EQ(read_rgb.image.kind, PngKind::rgb);
  EXPECT_EQ(read_rgb.image.colour_at(0, 0), (Rgb8{255, 0, 0}));
  EXPECT_EQ(read_rgb.image.colour_at(1, 0), (Rgb8{10, 20, 30}));

  const fs::path grey = scratch_file(".grey.png");
  // The samples are pairs of grey and alpha. The second pixel is fully transparent and must still
  // read as 7, 7, 7: alpha is dropped, not blended.
  write_other_png(grey, PNG_FORMAT_GA, 1, 2, {200, 255, 7, 0});
  const PngRead read_grey = read_png(grey);
  ASSERT_EQ(read_grey.status, PngStatus::ok);
  EXPECT_EQ(read_grey.image.width, 1);
  EXPECT_EQ(read_grey.image.height, 2);
  EXPECT_EQ(read_grey.image.colour_at(0, 0), (Rgb8{200, 200, 200}));
  EXPECT_EQ(read_grey.image.colour_at(0, 1), (Rgb8{7, 7, 7}));
}

TEST(PngRead, MissingDamagedAndForeignFilesAreReportedAsSuch) {
  const fs::path good = scratch_file(".good.png");
  const std::vector<Rgb8> palette = {{0, 0, 0}, {9, 9, 9}};
  std::vector<std::uint8_t> indices(64 * 64);
  for (std::size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<std::uint8_t>(i * 7 / 5 % 2);
  ASSERT_EQ(write_indexed_png(good, 64, 64, indices, palette), PngStatus::ok);
  std::vector<std::uint8_t> bytes = file_bytes(good);

  const fs::path truncated = scratch_file(".truncated.png");
  write_bytes(truncated,
              std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  const fs::path header_only = scratch_file(".header.png");
  // The first 8 bytes are the PNG signature, so this file is recognised as a PNG and fails
  // afterwards.
  write_bytes(header_only, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
  std::vector<std::uint8_t> corrupt = bytes;
  // IHDR's data ends at byte 28 and its stored checksum takes bytes 29 to 32, so this changes the
  // checksum and leaves width, height and depth as they were.
  corrupt[30] ^= 0xFF;  // inside IHDR: its checksum no longer matches
  const fs::path bad_crc = scratch_file(".crc.png");
  write_bytes(bad_crc, corrupt);
  const fs::path text = scratch_file(".txt");
  // At 11 bytes the text is longer than the signature, so it is refused for its content and not
  // for being short.
  write_bytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});

  const struct {
    const char* name;
    fs::path path;
    PngStatus status;
  } cases[] = {
      {"missing", fs::path(GUDGEON_BINARY_DIR) / "no such file.png", PngStatus::open_failed},
      {"not a PNG", text, PngStatus::not_png},
      {"signature only", header_only, PngStatus::read_failed},
      {"cut in half", truncated, PngStatus::read_failed},
      {"bad header checksum", bad_crc, PngStatus::read_failed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_png(c.path).status, c.status) << c.name;
  EXPECT_EQ(read_png(good).image.indices, indices);
}

}  // namespace
}  // namespace gudgeon
