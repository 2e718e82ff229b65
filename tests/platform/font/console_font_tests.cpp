/*
 * Builds small PSF fonts in memory, parses them with parse_psf and turns them into a ConsoleFont,
 * then compares the glyph for a byte with the shape expected. The builder's glyphs have their own
 * index in each row, so a comparison tells which glyph was picked. The EmbeddedFont tests check
 * the built-in font, both as PSF data and through the free function glyph().
 */
#include "platform/font/console_font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font/embedded_font.h"
#include "tests/platform/font/psf_builder.h"

namespace gudgeon {
namespace {

bool blank(const Glyph& g) {
  return std::all_of(g.begin(), g.end(), [](std::uint8_t row) { return row == 0; });
}

// The shape of the builder's glyph number `value`: a font that maps 'A' to glyph 10 must return
// filled(10).
Glyph filled(std::uint8_t value) {
  Glyph g;
  g.fill(value);
  return g;
}

TEST(ConsoleFont, BytesAreLatin1CodePointsLookedUpInTheTable) {
  // Glyph 10 is 'A', glyph 20 is e-acute (U+00E9), glyph 30 is '?'; nothing maps 'B'.
  std::vector<std::vector<std::uint16_t>> table(31);
  table[10] = {0x0041};
  table[20] = {0x00E9};
  table[30] = {0x003F};
  const PsfParse parsed = parse_psf(test::psf1(16, false, &table));
  ASSERT_TRUE(parsed.font);
  const std::optional<ConsoleFont> font = ConsoleFont::from_psf(*parsed.font);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph('A'), filled(10));
  EXPECT_EQ(font->glyph(0xE9), filled(20));
  EXPECT_EQ(font->glyph('?'), filled(30));
  // Neither 'B' nor 0x80 is in the table, so both show glyph 30, the question mark.
  EXPECT_EQ(font->glyph('B'), filled(30));
  EXPECT_EQ(font->glyph(0x80), filled(30));
}

TEST(ConsoleFont, FontWithoutTableIsIndexedByTheByte) {
  const PsfParse parsed = parse_psf(test::psf2(8, 16, 256, 32, nullptr));
  ASSERT_TRUE(parsed.font);
  const std::optional<ConsoleFont> font = ConsoleFont::from_psf(*parsed.font);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph('A'), filled('A'));
  EXPECT_EQ(font->glyph(0xFF), filled(0xFF));
}

TEST(ConsoleFont, ShortFontWithoutTableFallsBackToQuestionMark) {
  const PsfParse parsed = parse_psf(test::psf2(8, 16, 128, 32, nullptr));
  ASSERT_TRUE(parsed.font);
  const std::optional<ConsoleFont> font = ConsoleFont::from_psf(*parsed.font);
  ASSERT_TRUE(font);
  // With 128 glyphs, index 127 is the last one present; 128 is out of range and falls back to
  // glyph 63, the code of '?'.
  EXPECT_EQ(font->glyph(0x7F), filled(0x7F));
  EXPECT_EQ(font->glyph(0x80), filled('?'));
}

TEST(ConsoleFont, TableWithoutQuestionMarkLeavesUnmappedBytesBlank) {
  const std::vector<std::string> table = {"A"};
  const PsfParse parsed = parse_psf(test::psf2(8, 16, 2, 32, &table));
  ASSERT_TRUE(parsed.font);
  const std::optional<ConsoleFont> font = ConsoleFont::from_psf(*parsed.font);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph('A'), filled(0));
  // The table has neither 'Z' nor a '?' to fall back on.
  EXPECT_TRUE(blank(font->glyph('Z')));
}

TEST(ConsoleFont, OnlyEightBySixteenFontsAreAccepted) {
  // The first size is wrong only in height, the next two only in width. Each parses without error,
  // so the refusal comes from from_psf.
  for (const auto& [width, height] : {std::pair{8, 14}, {9, 16}, {16, 16}, {8, 8}}) {
    const PsfParse parsed = parse_psf(test::psf2(width, height, 256, 32, nullptr));
    ASSERT_TRUE(parsed.font);
    EXPECT_FALSE(ConsoleFont::from_psf(*parsed.font)) << width << "x" << height;
  }
}

TEST(EmbeddedFont, IsTheEightBySixteenFontWithUnicodeTable) {
  const PsfParse parsed = parse_psf(embedded_font_psf());
  // Stops the test before `font` is dereferenced if parsing failed.
  ASSERT_EQ(parsed.error, PsfError::none);
  EXPECT_EQ(parsed.font->width_px, 8);
  EXPECT_EQ(parsed.font->height_px, 16);
  EXPECT_GE(parsed.font->glyph_count, 256);
  EXPECT_TRUE(parsed.font->has_unicode_table);
}

TEST(EmbeddedFont, LettersHaveDistinctShapesAndSpaceIsBlank) {
  EXPECT_FALSE(blank(glyph('A')));
  EXPECT_FALSE(blank(glyph('B')));
  EXPECT_NE(glyph('A'), glyph('B'));
  EXPECT_NE(glyph('O'), glyph('0'));
  EXPECT_TRUE(blank(glyph(' ')));
  // The classic cell leaves the top row and the descender rows below a capital empty.
  EXPECT_EQ(glyph('A')[0], 0);
  EXPECT_EQ(glyph('A')[15], 0);
}

TEST(EmbeddedFont, Latin1LettersAreMappedAndControlBytesShowQuestionMark) {
  // Differing from both 'e' and '?' shows that the accented letter has a glyph of its own and is
  // not a fallback.
  EXPECT_NE(glyph(0xE9), glyph('e'));  // e-acute
  EXPECT_NE(glyph(0xE9), glyph('?'));
  EXPECT_NE(glyph(0xC4), glyph('A'));  // A-diaeresis
  EXPECT_EQ(glyph(0x01), glyph('?'));
  EXPECT_EQ(glyph(0x85), glyph('?'));
  EXPECT_FALSE(blank(glyph('?')));
}

}  // namespace
}  // namespace gudgeon
