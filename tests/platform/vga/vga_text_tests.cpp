/*
 * Checks text output in both modes: in graphics mode by comparing pixels with the font's glyphs,
 * in text mode by reading character and attribute bytes from text memory. Text positions count
 * from 1 in both, while the helpers convert them to zero-based pixel or byte offsets. The tests
 * concentrate on the edges, where output wraps to the next row or runs off the last one.
 */
#include <gtest/gtest.h>

#include "platform/font/console_font.h"
#include "platform/vga/vga.h"
#include "tests/platform/vga/screen.h"

namespace gudgeon {
namespace {

// The cell at 1-based (row, column) shows the glyph: ink where its bits are set, 0 elsewhere.
::testing::AssertionResult cell_shows(const Vga& vga, int row, int column, std::uint8_t byte,
                                      int ink) {
  // A glyph has one byte per pixel row with the leftmost pixel in the top bit, hence 0x80 >> x.
  // Cell (3, 5) starts at pixel (32, 32). Pixels without ink are compared with 0 as well, so a
  // glyph drawn without its background fails.
  const Glyph& bits = glyph(byte);
  for (int y = 0; y < cell_height_px; ++y) {
    for (int x = 0; x < cell_width_px; ++x) {
      const int px = (column - 1) * cell_width_px + x;
      const int py = (row - 1) * cell_height_px + y;
      const int expected = (bits[static_cast<std::size_t>(y)] & (0x80 >> x)) ? ink : 0;
      const int actual =
          vga.get_pixel(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py));
      if (actual != expected)
        return ::testing::AssertionFailure()
               << "pixel (" << px << ", " << py << ") is " << actual << ", not " << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// The colours 9, 14 and 0 keep untouched pixels, ink and cell background apart in the checks.
class VgaGraphicsText : public ::testing::Test {
 protected:
  void SetUp() override {
    test::paint_screen(vga, 9);  // so that a cell not drawn whole shows
    vga.set_text_colour(14);
  }
  Vga vga = test::graphics_screen();
};

TEST_F(VgaGraphicsText, EachCellIsDrawnWholeInTextColourOnZero) {
  // The two cells cover x and y from 32 to 47. The single pixels probed below lie one step outside
  // that square, on its left, right, upper and lower side.
  vga.set_text_position(3, 5);
  vga.output_text("Ag");
  EXPECT_TRUE(cell_shows(vga, 3, 5, 'A', 14));
  EXPECT_TRUE(cell_shows(vga, 3, 6, 'g', 14));
  EXPECT_EQ(vga.text_position(), (TextPosition{3, 7}));
  // Neighbours of the two cells are untouched.
  EXPECT_EQ(vga.get_pixel(31, 32), 9);
  EXPECT_EQ(vga.get_pixel(48, 32), 9);
  EXPECT_EQ(vga.get_pixel(32, 31), 9);
  EXPECT_EQ(vga.get_pixel(47, 48), 9);
  EXPECT_EQ(test::count_value(vga, 9), 640 * 480 - 2 * 128);
}

// Row 2, columns 3 and 4 are pixels 16 to 31 both ways. The screen held no 0 before, so the final
// count also proves that nothing else was erased.
TEST_F(VgaGraphicsText, SpacesEraseTheirCells) {
  vga.set_text_position(2, 3);
  vga.output_text("  ");
  for (int y = 16; y < 32; ++y) {
    for (int x = 16; x < 32; ++x)
      ASSERT_EQ(vga.get_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)), 0);
  }
  EXPECT_EQ(test::count_value(vga, 0), 2 * 128);
}

TEST_F(VgaGraphicsText, TextPastColumnEightyGoesOnInTheNextRow) {
  vga.set_text_position(1, 79);
  vga.output_text("ABC");
  EXPECT_TRUE(cell_shows(vga, 1, 79, 'A', 14));
  EXPECT_TRUE(cell_shows(vga, 1, 80, 'B', 14));
  EXPECT_TRUE(cell_shows(vga, 2, 1, 'C', 14));
  EXPECT_EQ(vga.text_position(), (TextPosition{2, 2}));
}

// 480 / 16 gives 30 rows, so Y and Z fall into a row that does not exist. The position still
// advances past them, to column 3, though only the 128 pixels of X are drawn.
TEST_F(VgaGraphicsText, CellsBelowTheLastRowAreNotDrawn) {
  vga.set_text_position(30, 80);
  vga.output_text("XYZ");
  EXPECT_TRUE(cell_shows(vga, 30, 80, 'X', 14));
  EXPECT_EQ(test::count_value(vga, 9), 640 * 480 - 128);
  EXPECT_EQ(vga.text_position().column, 3);
}

// Row and column are clamped separately: (-5, 40) keeps its column and becomes (1, 40).
TEST_F(VgaGraphicsText, PositionIsClampedIntoTheGrid) {
  const struct {
    std::int16_t row, column;
    TextPosition expected;
  } cases[] = {{0, 0, {1, 1}}, {-5, 40, {1, 40}}, {31, 81, {30, 80}}, {32767, -32768, {30, 1}}};
  for (const auto& c : cases) {
    vga.set_text_position(c.row, c.column);
    EXPECT_EQ(vga.text_position(), c.expected) << c.row << ", " << c.column;
  }
}

TEST_F(VgaGraphicsText, ClearingBlanksEverythingAndHomesThePosition) {
  vga.set_text_position(7, 7);
  vga.clear_screen(0);
  EXPECT_EQ(test::count_value(vga, 0), 640 * 480);
  EXPECT_EQ(vga.text_position(), (TextPosition{1, 1}));
}

// Returns the character and the attribute of a cell given by zero-based page and 1-based row and
// column. Row 2, column 80 of page 0 is byte (80 + 79) * 2 = 318, and row 3, column 1 follows at
// 320.
std::pair<std::uint8_t, std::uint8_t> cell(const Vga& vga, int page, int row, int column) {
  const std::size_t at = static_cast<std::size_t>(page) * text_page_bytes +
                         static_cast<std::size_t>((row - 1) * 80 + (column - 1)) * 2;
  return {vga.text_memory()[at], vga.text_memory()[at + 1]};
}

// The attribute holds the background in its high four bits and the text colour in the low four, so
// 1 and 14 make 0x1E. The colours carry over when the page changes, and output to page 2 must
// leave page 0 alone.
TEST(VgaTextMode, OutputWritesCharacterAndAttributeIntoTheActivePage) {
  Vga vga;
  vga.set_background_colour(1);
  vga.set_text_colour(14);
  vga.set_text_position(2, 80);
  vga.output_text("Hi");
  EXPECT_EQ(cell(vga, 0, 2, 80), std::make_pair(std::uint8_t{'H'}, std::uint8_t{0x1E}));
  EXPECT_EQ(cell(vga, 0, 3, 1), std::make_pair(std::uint8_t{'i'}, std::uint8_t{0x1E}));
  vga.select_active_page(2);
  vga.set_text_position(1, 1);
  vga.output_text("Z");
  EXPECT_EQ(cell(vga, 2, 1, 1), std::make_pair(std::uint8_t{'Z'}, std::uint8_t{0x1E}));
  EXPECT_EQ(cell(vga, 0, 1, 1).first, ' ');
}

// The last cell, at (25, 80), is bytes 3998 and 3999. A second character written without a limit
// would land at byte 4000, which has to stay 0.
TEST(VgaTextMode, OutputStopsAtTheBottomOfThePage) {
  Vga vga;
  vga.set_text_position(25, 80);
  vga.output_text("ab");
  EXPECT_EQ(cell(vga, 0, 25, 80).first, 'a');
  EXPECT_EQ(vga.text_memory()[4000], 0);  // the unused tail of page 0
}

// Colours 2 and 14 make the attribute 0x2E. The checks after the loop cover the page's tail and
// both neighbouring pages: page 0 keeps its initial 0x07, and page 2 still holds zeros because the
// start blanks page 0 only.
TEST(VgaTextMode, ClearingFillsTheActivePageInTextColourOnBackground) {
  Vga vga;
  vga.select_active_page(1);
  vga.set_background_colour(2);
  vga.set_text_colour(14);
  vga.clear_screen(0);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(cell(vga, 1, 1 + i / 80, 1 + i % 80),
              std::make_pair(std::uint8_t{' '}, std::uint8_t{0x2E}));
  EXPECT_EQ(vga.text_memory()[4096 + 4000], 0);
  EXPECT_EQ(cell(vga, 0, 1, 1).second, 0x07);
  EXPECT_EQ(cell(vga, 2, 1, 1).second, 0);
}

}  // namespace
}  // namespace gudgeon
