/*
 * Tests the stored PNG encoder in two ways: the images it writes must come back unchanged through
 * the PNG reader, and a callback that returns false must stop it. The encoder hands its output to
 * the callback in pieces. The first test gathers them in memory and then saves them, because the
 * reader takes a path.
 */
#include "platform/png/png_stored.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/png/png.h"

namespace gudgeon {
namespace {

struct Image {
  int width;
  int height;
  int colours;
};

// Written by the stored encoder, read back by libpng: the same indices and palette.
TEST(PngStored, LibpngReadsBackEveryPixelAndThePalette) {
  // A stored deflate block holds at most 65,535 bytes, and the two largest images exceed that: 640
  // by 480 is 153,600 bytes even at four bits a pixel. The small ones have odd widths and few
  // colours, so packed rows can end inside a byte.
  const std::vector<Image> images = {{640, 480, 16}, {1, 1, 1},       {3, 2, 2},
                                     {7, 5, 4},      {300, 250, 256}, {33, 3, 3}};
  std::mt19937 random(7);
  const auto path = std::filesystem::path(GUDGEON_BINARY_DIR) / "png_stored_test.png";
  for (const Image& image : images) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * image.height);
    // The remainder keeps each index inside the palette.
    for (auto& index : indices)
      index = static_cast<std::uint8_t>(random() % image.colours);
    std::vector<Rgb8> palette;
    // Red equals the entry's number, so no two entries are alike even where i * 7 wraps: entry 37
    // gives 259, stored as 3.
    for (int i = 0; i < image.colours; ++i)
      palette.push_back(Rgb8{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 7)});
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encode_stored_png(image.width, image.height, indices, palette,
                                  [&](std::span<const std::uint8_t> piece) {
                                    bytes.insert(bytes.end(), piece.begin(), piece.end());
                                    return true;
                                  }));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const PngRead read = read_png(path);
    ASSERT_EQ(read.status, PngStatus::ok) << image.width << 'x' << image.height;
    EXPECT_EQ(read.image.kind, PngKind::indexed);
    EXPECT_EQ(read.image.width, image.width);
    EXPECT_EQ(read.image.height, image.height);
    EXPECT_EQ(read.image.indices, indices);
    EXPECT_EQ(read.image.palette, palette);
  }
  std::filesystem::remove(path);
}

// The callback accepts two pieces and refuses the third. A count of exactly three shows that it is
// not called again after refusing.
TEST(PngStored, AWriterThatRefusesEndsTheEncoding) {
  const std::vector<std::uint8_t> indices(16, 0);
  const std::vector<Rgb8> palette(2);
  int pieces = 0;
  EXPECT_FALSE(encode_stored_png(4, 4, indices, palette,
                                 [&](std::span<const std::uint8_t>) { return ++pieces < 3; }));
  EXPECT_EQ(pieces, 3);
}

}  // namespace
}  // namespace gudgeon
