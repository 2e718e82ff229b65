/*
 * Feeds font files built in memory to parse_psf and checks either the parsed fields, bitmaps and
 * character lookups or the reason for a refusal. The builder makes a valid file first; a damaged
 * one is that file with a few bytes changed or cut off at the end, so the expected error follows
 * from a single defect. The character tables are shared constants that the tests leave unchanged.
 * A refused file must give an error and no font.
 */
#include "platform/font/psf.h"

#include <gtest/gtest.h>

#include "tests/platform/font/psf_builder.h"

namespace gudgeon {
namespace {

using test::Bytes;

// Glyph 1 lists 'A' and U+00C0 and then a sequence A + combining grave, which must not map
// the combining mark on its own; glyph 2 is '?'; glyph 3 lists 'A' again, too late to get it.
const std::vector<std::vector<std::uint16_t>> psf1_table = {
    {}, {0x0041, 0x00C0, 0xFFFE, 0x0041, 0x0300}, {0x003F}, {0x0041}};

// The table has four entries, so the builder writes bare terminators for glyphs 4 to 255 and the
// parser must accept empty lists. 'A' stands in the lists of glyphs 1 and 3, and the lookup has to
// return 1: the first glyph to claim a character keeps it.
TEST(Psf1, ReadsHeaderGlyphsAndUnicodeTable) {
  const Bytes file = test::psf1(16, false, &psf1_table);
  const PsfParse parsed = parse_psf(file);
  ASSERT_EQ(parsed.error, PsfError::none);
  ASSERT_TRUE(parsed.font);
  const PsfFont& font = *parsed.font;
  EXPECT_EQ(font.version, 1);
  EXPECT_EQ(font.width_px, 8);
  EXPECT_EQ(font.height_px, 16);
  EXPECT_EQ(font.glyph_count, 256);
  EXPECT_EQ(font.bytes_per_glyph, 16);
  EXPECT_TRUE(font.has_unicode_table);
  EXPECT_EQ(font.glyph_bitmap(200)[0], 200);
  EXPECT_EQ(font.glyph_bitmap(255)[15], 255);
  EXPECT_EQ(font.glyph_index(U'A'), 1);
  EXPECT_EQ(font.glyph_index(0x00C0), 1);
  EXPECT_EQ(font.glyph_index(U'?'), 2);
  EXPECT_EQ(font.glyph_index(0x0300), std::nullopt);
  EXPECT_EQ(font.glyph_index(U'B'), std::nullopt);
}

// Glyph 300 is filled with 300 & 0xFF = 44, and row 13 is the last of its 14 bytes. Reading the
// right value there depends on both the doubled glyph count and the height taken from the header.
TEST(Psf1, ModeBitSelects512GlyphsAndTheirHeight) {
  const PsfParse parsed = parse_psf(test::psf1(14, true, nullptr));
  ASSERT_TRUE(parsed.font);
  EXPECT_EQ(parsed.font->glyph_count, 512);
  EXPECT_EQ(parsed.font->height_px, 14);
  EXPECT_EQ(parsed.font->glyph_bitmap(300)[13], 300 & 0xFF);
  EXPECT_FALSE(parsed.font->has_unicode_table);
  EXPECT_TRUE(parsed.font->unicode.empty());
}

// The magic is judged before the length: an empty file is bad_magic, while three bytes that start
// with the right magic are truncated.
TEST(Psf1, DamagedFilesAreRefusedWithTheirReason) {
  Bytes short_glyphs = test::psf1(16, false, nullptr);
  short_glyphs.pop_back();
  Bytes unterminated_table = test::psf1(16, false, &psf1_table);
  // Glyph 255 has an empty list, so the last two bytes are just its FFFF terminator.
  unterminated_table.resize(unterminated_table.size() - 2);
  Bytes odd_table = test::psf1(16, false, &psf1_table);
  // One byte less leaves half of that terminator, so the table ends in the middle of a 16-bit
  // value.
  odd_table.resize(odd_table.size() - 1);
  Bytes zero_height = test::psf1(16, false, nullptr);
  // Byte 3 is the height, which is also the number of bytes per glyph in version 1.
  zero_height[3] = 0;
  const struct {
    const char* name;
    Bytes file;
    PsfError error;
  } cases[] = {
      {"empty", {}, PsfError::bad_magic},
      {"header only", {0x36, 0x04, 0x00}, PsfError::truncated},
      {"glyphs cut short", short_glyphs, PsfError::truncated},
      {"last table entry unterminated", unterminated_table, PsfError::bad_unicode_table},
      {"table cut inside a code point", odd_table, PsfError::bad_unicode_table},
      {"zero height", zero_height, PsfError::bad_header},
      {"wrong magic", {0x36, 0x05, 0x00, 0x10}, PsfError::bad_magic},
  };
  for (const auto& c : cases) {
    const PsfParse parsed = parse_psf(c.file);
    EXPECT_EQ(parsed.error, c.error) << c.name;
    EXPECT_FALSE(parsed.font) << c.name;
  }
}

// Glyph 1: e-acute (2 bytes) and the euro sign (3 bytes); glyph 2: U+1F600 (4 bytes) and a
// sequence; glyph 3: '?'.
const std::vector<std::string> psf2_table = {"", "\xC3\xA9\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80\xFE"
                                             "e\xCC\x81",
                                             "?"};

// A row of 12 pixels takes (12 + 7) / 8 = 2 bytes, so a glyph is 10 * 2 = 20 bytes. The header
// claims 40 bytes, 8 more than its fields fill, and glyph 0 must be read from offset 40, where its
// zeros follow the 0xEE padding.
TEST(Psf2, ReadsWideGlyphsPastALongerHeaderAndUtf8Table) {
  const Bytes file = test::psf2(12, 10, 4, 40, &psf2_table);
  const PsfParse parsed = parse_psf(file);
  ASSERT_EQ(parsed.error, PsfError::none);
  const PsfFont& font = *parsed.font;
  EXPECT_EQ(font.version, 2);
  EXPECT_EQ(font.width_px, 12);
  EXPECT_EQ(font.height_px, 10);
  EXPECT_EQ(font.glyph_count, 4);
  EXPECT_EQ(font.bytes_per_glyph, 20);
  ASSERT_EQ(font.glyph_bitmap(3).size(), 20u);
  EXPECT_EQ(font.glyph_bitmap(0)[0], 0);  // not the header padding
  EXPECT_EQ(font.glyph_bitmap(3)[19], 3);
  EXPECT_EQ(font.glyph_index(0x00E9), 1);
  EXPECT_EQ(font.glyph_index(0x20AC), 1);
  EXPECT_EQ(font.glyph_index(0x1F600), 2);
  EXPECT_EQ(font.glyph_index(U'e'), std::nullopt);  // only inside a sequence
  EXPECT_EQ(font.glyph_index(0x0301), std::nullopt);
  EXPECT_EQ(font.glyph_index(U'?'), 3);
}

// Header and glyphs take 32 + 2 * 16 = 64 bytes. The extra 0x41 would be an unterminated table
// entry if it were read as one, so success shows that the flag decides and not the file's length.
TEST(Psf2, WithoutTableFlagTheTrailingBytesAreIgnored) {
  Bytes file = test::psf2(8, 16, 2, 32, nullptr);
  file.push_back(0x41);
  const PsfParse parsed = parse_psf(file);
  ASSERT_TRUE(parsed.font);
  EXPECT_FALSE(parsed.font->has_unicode_table);
  EXPECT_TRUE(parsed.font->unicode.empty());
}

// The patched offsets are those of little-endian 32-bit fields: header size at 8, glyph count at
// 16, bytes per glyph at 20.
TEST(Psf2, DamagedFilesAreRefusedWithTheirReason) {
  // Glyph 0 gets a good entry, so a refusal comes from the bytes given for glyph 1. The builder
  // adds the FF terminator after them.
  auto with_table = [](std::string glyph1) {
    const std::vector<std::string> table = {"A", glyph1};
    return test::psf2(8, 16, 2, 32, &table);
  };
  Bytes short_header = test::psf2(8, 16, 2, 32, nullptr);
  short_header.resize(31);
  Bytes wrong_glyph_size = test::psf2(8, 16, 2, 32, nullptr);
  wrong_glyph_size[20] = 15;
  Bytes short_header_size = test::psf2(8, 16, 2, 32, nullptr);
  short_header_size[8] = 31;
  Bytes zero_glyphs = test::psf2(8, 16, 2, 32, nullptr);
  zero_glyphs[16] = 0;
  Bytes huge_count = test::psf2(8, 16, 2, 32, nullptr);
  // The top byte makes the count 0x7F000002. Times 16 bytes per glyph that no longer fits in 32
  // bits, and the file must be refused for its header, not as truncated.
  huge_count[19] = 0x7F;
  Bytes cut_glyphs = test::psf2(8, 16, 2, 32, nullptr);
  cut_glyphs.resize(cut_glyphs.size() - 1);
  Bytes header_past_end = test::psf2(8, 16, 2, 32, nullptr);
  header_past_end[9] = 0x10;  // 4128 bytes of header
  Bytes unterminated = with_table("B");
  unterminated.pop_back();
  // Of the UTF-8 cases, C0 81 spells U+0001 in two bytes where one is enough, E2 82 lacks its
  // third byte when FF arrives, and ED A0 80 would decode to the surrogate U+D800.
  const struct {
    const char* name;
    Bytes file;
    PsfError error;
  } cases[] = {
      {"header cut short", short_header, PsfError::truncated},
      {"glyph size not height x row bytes", wrong_glyph_size, PsfError::bad_header},
      {"header size below 32", short_header_size, PsfError::bad_header},
      {"no glyphs", zero_glyphs, PsfError::bad_header},
      {"absurd glyph count", huge_count, PsfError::bad_header},
      {"glyphs cut short", cut_glyphs, PsfError::truncated},
      {"header size past the end", header_past_end, PsfError::truncated},
      {"last table entry unterminated", unterminated, PsfError::bad_unicode_table},
      {"overlong UTF-8", with_table("\xC0\x81"), PsfError::bad_unicode_table},
      {"lone continuation byte", with_table("\x81"), PsfError::bad_unicode_table},
      {"UTF-8 cut by the terminator", with_table("\xE2\x82"), PsfError::bad_unicode_table},
      {"UTF-16 surrogate", with_table("\xED\xA0\x80"), PsfError::bad_unicode_table},
  };
  for (const auto& c : cases) {
    const PsfParse parsed = parse_psf(c.file);
    EXPECT_EQ(parsed.error, c.error) << c.name;
    EXPECT_FALSE(parsed.font) << c.name;
  }
}

}  // namespace
}  // namespace gudgeon
