/*
 * Checks copying rectangles of the screen into byte buffers and back. Most tests size a buffer
 * with image_size, fill it with get_image, clear or repaint the screen, then call put_image and
 * read the pixels back. One test pins the buffer's layout byte by byte, so the others can rely on
 * round trips. The rest covers areas that cross the screen's edges, buffers that must be refused,
 * and the forms that take world coordinates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/vga/vga.h"
#include "tests/platform/vga/screen.h"

namespace gudgeon {
namespace {

using Buffer = std::vector<std::uint8_t>;

// Neighbours in a row differ by 1 and neighbours in a column by 3, modulo 16, so an image put back
// one pixel off shows up. All 16 values occur, which exercises all four planes.
std::uint8_t pattern(int x, int y) {
  return static_cast<std::uint8_t>((x + 3 * y) % 16);
}

// Leaves the current colour at the last pixel's value, so a caller that draws afterwards has to
// set its own.
void draw_pattern(Vga& vga) {
  for (std::int16_t y = 0; y < graphics_height_px; ++y) {
    for (std::int16_t x = 0; x < graphics_width_px; ++x) {
      vga.set_colour(pattern(x, y));
      vga.set_pixel(x, y);
    }
  }
}

// The size is asked for first because get_image leaves a buffer that is too small untouched. The
// corners may come in any order and may lie off the screen.
Buffer capture(const Vga& vga, int x1, int y1, int x2, int y2) {
  const auto a = [](int v) { return static_cast<std::int16_t>(v); };
  Buffer image(static_cast<std::size_t>(vga.image_size(a(x1), a(y1), a(x2), a(y2))));
  vga.get_image(a(x1), a(y1), a(x2), a(y2), image);
  return image;
}

TEST(VgaImageSize, IsHeaderPlusFourPlanesOfWholeBytesPerRow) {
  const Vga vga;
  // A row takes four planes of its width rounded up to whole bytes: 161 columns need 21 bytes, so
  // the menu is 4 + 33 * 4 * 21 = 2776. A width or height of 65536 does not fit the header's 16
  // bits and gives size 0.
  const struct {
    std::int16_t x1, y1, x2, y2;
    std::int32_t bytes;
  } cases[] = {
      {0, 0, 160, 32, 2776},  // the menu: 161 x 33
      {160, 32, 0, 0, 2776},
      {0, 32, 160, 0, 2776},
      {5, 5, 5, 5, 8},  // 1 x 1
      {0, 0, 7, 0, 8},
      {0, 0, 8, 0, 12},  // 8 and 9 columns
      {0, 0, 7, 9, 44},
      {-10, -10, -3, -3, 36},
      {0, 0, 639, 479, 4 + 480 * 4 * 80},
      {-32768, 0, 32766, 0, 4 + 4 * 8192},  // 65535 columns: the widest header
      {-32768, 0, 32767, 0, 0},             // 65536 columns do not fit it
      {0, -32768, 0, 32767, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vga.image_size(c.x1, c.y1, c.x2, c.y2), c.bytes)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(VgaImageSize, WorldFormOfTheMenuBox) {
  Vga vga;
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6));
  // The far corner maps to 52.5 * 639 / 210 = 159.75 and 0.25 * 479 / 3.75 = 31.9, which round to
  // (160, 32), the menu box again.
  EXPECT_EQ(vga.image_size_w(-20.0, 3.6, 32.5, 3.35), 2776);
}

TEST(VgaImage, LayoutIsSizeThenFourBitPlanesPerRow) {
  Vga vga = test::graphics_screen();
  vga.set_colour(15);
  vga.set_pixel(0, 0);
  vga.set_colour(5);  // planes 0 and 2
  vga.set_pixel(8, 0);
  vga.set_colour(10);  // planes 1 and 3
  vga.set_pixel(1, 1);
  const Buffer image = capture(vga, 0, 0, 8, 1);
  // Width and height are stored low byte first. The leftmost pixel is a byte's top bit, so x = 1
  // appears as 0x40, and x = 8 opens the second byte of each plane.
  const Buffer expected = {9,    0,    2,    0,                              // 9 x 2
                           0x80, 0x80, 0x80, 0x00, 0x80, 0x80, 0x80, 0x00,   // row 0
                           0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00};  // row 1
  EXPECT_EQ(image, expected);
}

TEST(VgaImage, PutBackElsewhereReproducesTheArea) {
  Vga vga = test::graphics_screen();
  draw_pattern(vga);
  const Buffer image = capture(vga, 40, 22, 13, 7);  // 28 x 16, corners swapped
  vga.clear_screen(0);
  // Read after the clear, so that a changed generation can only come from put_image.
  const std::uint64_t before = vga.generation();
  vga.put_image(100, 200, image, PutAction::pset);
  EXPECT_NE(vga.generation(), before);
  for (int y = 0; y < graphics_height_px; ++y) {
    for (int x = 0; x < graphics_width_px; ++x) {
      const bool inside = x >= 100 && x < 128 && y >= 200 && y < 216;
      // The capture starts at the smaller corner, (13, 7), whichever order the corners were given
      // in.
      const int expected = inside ? pattern(x - 100 + 13, y - 200 + 7) : 0;
      ASSERT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), expected)
          << x << ", " << y;
    }
  }
}

TEST(VgaImage, PutReplacesWhatWasThereIncludingZeros) {
  Vga vga = test::graphics_screen();
  // Captured before the screen is painted, so the image is 10 by 10 zeros. Put at (5, 5) it must
  // overwrite the 12s up to (14, 14), not skip its zeros.
  const Buffer blank = capture(vga, 0, 0, 9, 9);
  test::paint_screen(vga, 12);
  vga.put_image(5, 5, blank, PutAction::pset);
  EXPECT_EQ(test::count_value(vga, 0), 100);
  EXPECT_EQ(vga.get_pixel(4, 5), 12);
  EXPECT_EQ(vga.get_pixel(15, 14), 12);
}

TEST(VgaImage, OffScreenPixelsAreCapturedAsZero) {
  Vga vga = test::graphics_screen();
  test::paint_screen(vga, 7);
  // The area is 8 by 8, but only its lower right 4 by 4 pixels lie on the screen. They land at 104
  // to 107 in both directions, and the other 48 must be 0.
  const Buffer corner = capture(vga, -4, -4, 3, 3);
  vga.clear_screen(0);
  vga.put_image(100, 100, corner, PutAction::pset);
  EXPECT_EQ(test::count_value(vga, 7), 16);
  for (std::int16_t y = 104; y < 108; ++y) {
    for (std::int16_t x = 104; x < 108; ++x)
      EXPECT_EQ(vga.get_pixel(x, y), 7);
  }
}

TEST(VgaImage, PuttingAcrossAnyEdgeWritesOnlyTheScreen) {
  Vga source = test::graphics_screen();
  draw_pattern(source);
  const Buffer image = capture(source, 0, 0, 19, 19);
  const struct {
    std::int16_t x, y;
    // The part of the 20 by 20 image that stays visible: at (-15, 100) 5 columns of 20 rows, and
    // at (100, 465) 15 rows of 20 columns.
    long on_screen;
  } cases[] = {
      {630, 470, 100}, {-10, -10, 100}, {-15, 100, 100}, {100, 465, 300},
      {640, 0, 0},     {0, 480, 0},     {-20, 0, 0},     {-32768, 32767, 0},
  };
  for (const auto& c : cases) {
    Vga vga = test::graphics_screen();
    test::paint_screen(vga, 0);
    vga.put_image(c.x, c.y, image, PutAction::pset);
    long changed = 0;
    for (int y = 0; y < graphics_height_px; ++y) {
      for (int x = 0; x < graphics_width_px; ++x) {
        const int got = vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        const bool inside = x >= c.x && x < c.x + 20 && y >= c.y && y < c.y + 20;
        if (inside) {
          ASSERT_EQ(got, pattern(x - c.x, y - c.y)) << x << ", " << y;
          ++changed;
        } else {
          ASSERT_EQ(got, 0) << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(changed, c.on_screen) << c.x << ", " << c.y;
  }
}

TEST(VgaImage, GetWithATooSmallBufferLeavesItAlone) {
  Vga vga = test::graphics_screen();
  test::paint_screen(vga, 1);
  // One byte less than the 2776 this area needs. The filler value would reveal even a partial
  // write.
  Buffer image(2775, 0xCD);
  vga.get_image(0, 0, 160, 32, image);
  EXPECT_EQ(std::count(image.begin(), image.end(), 0xCD), 2775);
}

TEST(VgaImage, PutIgnoresBuffersThatAreNoCompleteImage) {
  Vga vga = test::graphics_screen();
  test::paint_screen(vga, 3);
  // A 16 by 16 image, so the low header bytes hold 16 and the high ones 0. Clearing byte 0 or 2
  // therefore makes the width or height zero, and a height of 17 asks for 8 bytes more than the
  // buffer has.
  Buffer image = capture(vga, 0, 0, 15, 15);
  vga.clear_screen(0);
  Buffer truncated(image.begin(), image.end() - 1);
  Buffer zero_width = image;
  zero_width[0] = 0;
  Buffer zero_height = image;
  zero_height[2] = 0;
  Buffer taller = image;
  taller[2] = 17;
  const std::uint64_t before = vga.generation();
  for (const Buffer& b : {truncated, zero_width, zero_height, taller, Buffer{}, Buffer{1, 0, 1}})
    vga.put_image(0, 0, b, PutAction::pset);
  // The image is complete here, so it is the action value alone that makes the call do nothing.
  vga.put_image(0, 0, image, static_cast<PutAction>(1));
  EXPECT_EQ(vga.generation(), before);
  EXPECT_EQ(test::count_value(vga, 0), 640 * 480);
}

TEST(VgaImage, WorldFormsMapTheCornersAndTheTopLeftPoint) {
  Vga vga = test::graphics_screen();
  ASSERT_TRUE(vga.set_window(WindowOrientation::y_up, -20.0, -0.15, 190.0, 3.6));
  draw_pattern(vga);
  Buffer menu(static_cast<std::size_t>(vga.image_size_w(-20.0, 3.6, 32.5, 3.35)));
  vga.get_image_w(-20.0, 3.6, 32.5, 3.35, menu);
  EXPECT_EQ(menu[0] | menu[1] << 8, 161);
  EXPECT_EQ(menu[2] | menu[3] << 8, 33);
  EXPECT_EQ(menu, capture(vga, 0, 0, 160, 32));
  vga.set_colour(0);
  vga.rectangle(Control::fill, 0, 0, 160, 32);
  // With y pointing up, the top left point has the largest y, 3.6, and maps to pixel (0, 0).
  vga.put_image_w(-20.0, 3.6, menu, PutAction::pset);
  for (std::int16_t y = 0; y <= 32; ++y) {
    for (std::int16_t x = 0; x <= 160; ++x)
      ASSERT_EQ(vga.get_pixel(x, y), pattern(x, y));
  }
}

}  // namespace
}  // namespace gudgeon
