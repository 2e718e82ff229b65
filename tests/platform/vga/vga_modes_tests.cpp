/*
 * Checks what a Vga object reports after its mode, colours, palette, pages or cursors change. A
 * test starts either from a plain Vga, which is in text mode, or from test::graphics_screen(),
 * then calls setters and reads the outcome back through getters, pixels or raw text memory. Two
 * side channels are watched too: the generation counter, which has to move when something visible
 * changes, and the mode observer, which receives the number of a mode that was set. Observers are
 * installed after the setup, so that they record just the call under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/vga/vga.h"
#include "tests/platform/vga/screen.h"

namespace gudgeon {
namespace {

// Returns a view, not a copy, so the Vga has to outlive it and later writes show through it. The
// number has to be 0 to 7: subspan does no range check, and page 8 would start at the end of the
// memory.
std::span<const std::uint8_t> page(const Vga& vga, int number) {
  return vga.text_memory().subspan(static_cast<std::size_t>(number) * text_page_bytes,
                                   text_page_bytes);
}

// A cell is two bytes, the character at the even offset and its attribute after it, so 80 * 25
// cells take 4000 bytes. The last 96 bytes of a 4096-byte page are not looked at; a page with
// other data there still counts as blank.
bool page_is_blank(const Vga& vga, int number, std::uint8_t attribute) {
  const auto cells = page(vga, number);
  for (std::size_t i = 0; i < 4000; i += 2) {
    if (cells[i] != 0x20 || cells[i + 1] != attribute)
      return false;
  }
  return true;
}

TEST(VgaModes, StartsInTextModeWithTheDefaults) {
  const Vga vga;
  EXPECT_EQ(vga.video_mode(), video_mode_text);
  EXPECT_EQ(vga.palette(), default_palette);
  EXPECT_EQ(vga.palette()[6], 0x00152Au);  // brown, not dark yellow
  EXPECT_EQ(vga.colour(), 15);
  EXPECT_EQ(vga.text_colour(), 15);
  EXPECT_EQ(vga.line_style(), line_style_solid);
  EXPECT_EQ(vga.text_position(), (TextPosition{1, 1}));
  EXPECT_EQ(vga.active_page(), 0);
  EXPECT_TRUE(page_is_blank(vga, 0, 0x07));
  EXPECT_EQ(vga.cursor(0).shape, 0x0607);
  EXPECT_EQ(vga.pixels().size(), 640u * 480u);
  EXPECT_EQ(vga.text_memory().size(), 8u * 4096u);
}

// The screen is already in graphics mode here, so this covers setting the same mode again: it
// still clears, resets the palette-independent text position and notifies. Colour 9 and position
// (5, 5) are there so that both resets show.
TEST(VgaModes, GraphicsModeClearsTheFramebufferAndReportsItsConfiguration) {
  Vga vga = test::graphics_screen();
  test::paint_screen(vga, 9);
  vga.set_text_position(5, 5);
  std::vector<std::int16_t> observed;
  vga.set_mode_observer([&](std::int16_t mode) { observed.push_back(mode); });
  const std::uint64_t before = vga.generation();

  // A mode that is accepted returns its number of text rows, 30 here (480 / 16) and 25 in text
  // mode; 0 stands for a refusal.
  EXPECT_EQ(vga.set_video_mode(video_mode_graphics), 30);
  EXPECT_EQ(test::count_value(vga, 0), 640 * 480);
  EXPECT_EQ(vga.text_position(), (TextPosition{1, 1}));
  EXPECT_NE(vga.generation(), before);
  EXPECT_EQ(observed, std::vector<std::int16_t>{18});
  const VideoConfig c = vga.video_configuration();
  EXPECT_EQ(c.num_x_pixels, 640);
  EXPECT_EQ(c.num_y_pixels, 480);
  EXPECT_EQ(c.num_text_columns, 80);
  EXPECT_EQ(c.num_text_rows, 30);
  EXPECT_EQ(c.num_colours, 16);
  EXPECT_EQ(c.bits_per_pixel, 4);
  EXPECT_EQ(c.num_video_pages, 1);
  EXPECT_EQ(c.mode, 18);
  EXPECT_EQ(c.adapter, video_adapter_vga);
  EXPECT_EQ(c.monitor, video_monitor_colour);
  EXPECT_EQ(c.memory_kb, 256);
}

// Page 3 is made active and both cursors are moved off the origin first, so that each reset, and
// each thing that must survive, can be told from a starting value.
TEST(VgaModes, TextModeBlanksPageZeroOnlyAndHomesItsCursor) {
  Vga vga = test::graphics_screen();
  vga.select_active_page(3);
  vga.set_cursor_position(0, 12, 40);
  vga.set_cursor_position(3, 7, 9);
  // Fills all eight pages, tails included, with a byte that blanking never writes, so any 0x41
  // found later was left alone by the mode change.
  std::fill(vga.text_memory().begin(), vga.text_memory().end(), std::uint8_t{0x41});
  std::vector<std::int16_t> observed;
  vga.set_mode_observer([&](std::int16_t mode) { observed.push_back(mode); });

  EXPECT_EQ(vga.set_video_mode(video_mode_text), 25);
  EXPECT_EQ(vga.video_mode(), video_mode_text);
  EXPECT_EQ(vga.active_page(), 0);
  EXPECT_TRUE(page_is_blank(vga, 0, 0x07));
  EXPECT_EQ(page(vga, 0)[4000], 0x41);  // beyond the 2000 cells
  EXPECT_EQ(page(vga, 3)[0], 0x41);
  EXPECT_EQ(vga.cursor(0).row, 0);
  EXPECT_EQ(vga.cursor(0).column, 0);
  EXPECT_EQ(vga.cursor(3).row, 7);
  EXPECT_EQ(observed, std::vector<std::int16_t>{3});
  const VideoConfig c = vga.video_configuration();
  EXPECT_EQ(c.num_x_pixels, 0);
  EXPECT_EQ(c.num_y_pixels, 0);
  EXPECT_EQ(c.num_text_columns, 80);
  EXPECT_EQ(c.num_text_rows, 25);
  EXPECT_EQ(c.num_video_pages, 8);
  EXPECT_EQ(c.mode, 3);
  EXPECT_EQ(c.memory_kb, 256);
}

// Covers the way from graphics to text; the palette is compared as a whole, so one entry left over
// from the remap would fail.
TEST(VgaModes, AModeChangeLoadsTheDefaultPalette) {
  Vga vga = test::graphics_screen();
  vga.remap_all_palette({});
  vga.set_video_mode(video_mode_text);
  EXPECT_EQ(vga.palette(), default_palette);
}

TEST(VgaModes, OtherModesAreRefusedAndChangeNothing) {
  Vga vga = test::graphics_screen();
  test::paint_screen(vga, 4);
  bool observed = false;
  vga.set_mode_observer([&](std::int16_t) { observed = true; });
  const std::uint64_t before = vga.generation();
  // The list includes both neighbours of mode 18, a negative number and the largest 16-bit value.
  // The mode is checked after each one, as a refusal must leave the screen in graphics mode.
  for (const std::int16_t mode : {0, 1, 2, 7, 12, 13, 17, 19, -1, 0x7FFF}) {
    EXPECT_EQ(vga.set_video_mode(mode), 0) << mode;
    EXPECT_EQ(vga.video_mode(), video_mode_graphics) << mode;
  }
  EXPECT_EQ(vga.generation(), before);
  EXPECT_FALSE(observed);
  EXPECT_EQ(test::count_value(vga, 4), 640 * 480);
}

TEST(VgaColours, SettersReturnThePreviousValue) {
  Vga vga = test::graphics_screen();
  // Both setters keep the same contract, so one table runs them through one sequence. Setting 4,
  // 0, 12, 12 returns 15, 4, 0, 12: the first result is the default, and the last shows that
  // setting an unchanged value still returns it.
  const struct {
    const char* name;
    std::function<std::int16_t(std::int16_t)> set;
  } setters[] = {
      {"drawing", [&](std::int16_t c) { return vga.set_colour(c); }},
      {"text", [&](std::int16_t c) { return vga.set_text_colour(c); }},
  };
  for (const auto& s : setters) {
    EXPECT_EQ(s.set(4), 15) << s.name;
    EXPECT_EQ(s.set(0), 4) << s.name;
    EXPECT_EQ(s.set(12), 0) << s.name;
    EXPECT_EQ(s.set(12), 12) << s.name;
  }
  EXPECT_EQ(vga.colour(), 12);
  EXPECT_EQ(vga.text_colour(), 12);
}

// The stored colour keeps its full value, which is why -3 gets 0x1C back. The mask applies when
// drawing: 0x1C & 0x0F leaves 0x0C in the pixel.
TEST(VgaColours, OutOfRangeColoursComeBackUnchangedButDrawTheirLowFourBits) {
  Vga vga = test::graphics_screen();
  vga.set_colour(0x1C);
  EXPECT_EQ(vga.set_colour(-3), 0x1C);
  vga.set_colour(0x1C);
  vga.set_pixel(0, 0);
  EXPECT_EQ(vga.get_pixel(0, 0), 0x0C);
}

// Each of the three low bytes keeps six bits and the top byte is dropped. 0x00102030 fits and
// passes unchanged, while -1, with all bits set, becomes 0x003F3F3F. The return value is the
// previous entry, and entry 1 must not move.
TEST(VgaColours, GraphicsBackgroundIsPaletteEntryZeroMaskedToSixBits) {
  Vga vga = test::graphics_screen();
  EXPECT_EQ(vga.set_background_colour(0x00102030), 0);
  EXPECT_EQ(vga.palette()[0], 0x00102030u);
  EXPECT_EQ(vga.set_background_colour(-1), 0x00102030);
  EXPECT_EQ(vga.palette()[0], 0x003F3F3Fu);
  EXPECT_EQ(vga.palette()[1], default_palette[1]);
}

// In text mode the same setter works on a separate value, so it returns the previous attribute
// colour, 2 after 2 was set, instead of a palette entry.
TEST(VgaColours, TextBackgroundIsTheAttributeAndLeavesThePalette) {
  Vga vga;
  EXPECT_EQ(vga.set_background_colour(2), 0);
  EXPECT_EQ(vga.set_background_colour(5), 2);
  EXPECT_EQ(vga.palette(), default_palette);
}

TEST(VgaColours, RemappedPaletteIsMaskedToSixBitComponents) {
  Vga vga = test::graphics_screen();
  // Each input has bits set only above the six-bit limit, plus its index in the low byte. Entry 15
  // is 0xFFC0C0CF, and the mask 0x003F3F3F leaves 0x0000000F.
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = 0xFFC0C0C0u + static_cast<std::uint32_t>(i);
  const std::uint64_t before = vga.generation();
  vga.remap_all_palette(colours);
  EXPECT_NE(vga.generation(), before);
  EXPECT_EQ(vga.palette()[0], 0x00000000u);
  EXPECT_EQ(vga.palette()[15], 0x0000000Fu);
}

TEST(VgaGeneration, ChangesWithEveryVisibleChangeAndOnlyThen) {
  Vga vga = test::graphics_screen();
  std::vector<std::uint8_t> image(static_cast<std::size_t>(vga.image_size(0, 0, 3, 3)));
  vga.get_image(0, 0, 3, 3, image);
  // The cases share one Vga and run in table order, so each one starts from what the earlier ones
  // left. The flood fill, for example, needs (300, 300) to be free of colour 15 at that point.
  // Keep this in mind when adding or moving an entry.
  const struct {
    const char* name;
    std::function<void()> act;
    bool changes;
  } cases[] = {
      {"set pixel", [&] { vga.set_pixel(5, 5); }, true},
      {"line", [&] { vga.line_to(30, 40); }, true},
      {"rectangle", [&] { vga.rectangle(Control::border, 1, 1, 9, 9); }, true},
      {"ellipse", [&] { vga.ellipse(Control::fill, 1, 1, 9, 9); }, true},
      {"flood fill", [&] { vga.flood_fill(300, 300, 15); }, true},
      {"text", [&] { vga.output_text("x"); }, true},
      {"put image", [&] { vga.put_image(100, 100, image, PutAction::pset); }, true},
      {"clear", [&] { vga.clear_screen(0); }, true},
      {"background", [&] { vga.set_background_colour(0x3F); }, true},
      {"writable text memory", [&] { vga.text_memory()[0] = 1; }, true},
      {"active page", [&] { vga.select_active_page(1); }, true},
      {"cursor", [&] { vga.set_cursor_position(1, 2, 3); }, true},
      {"pixel off screen", [&] { vga.set_pixel(-1, 5); }, false},
      {"line off screen",
       [&] {
         // Both ends have x = -10, so the line runs down beside the screen and lights no pixel.
         // Moving the drawing position alone must not count as a visible change either.
         vga.move_to(-10, -10);
         vga.line_to(-10, 600);
       },
       false},
      {"put image off screen", [&] { vga.put_image(700, 0, image, PutAction::pset); }, false},
      {"reads",
       [&] {
         (void)vga.get_pixel(1, 1);
         (void)vga.view_coordinates(1.0, 2.0);
         (void)vga.video_configuration();
       },
       false},
      {"colour setters", [&] { vga.set_colour(vga.set_text_colour(3)); }, false},
  };
  for (const auto& c : cases) {
    // Taken anew for each case, so a change is charged to the action that made it. The comparison
    // asks only whether the value differs, not by how much.
    const std::uint64_t before = vga.generation();
    c.act();
    EXPECT_EQ(vga.generation() != before, c.changes) << c.name;
  }
}

// Cursor rows and columns count from 0, unlike text positions, so (24, 79) is the last cell. Page
// numbers outside 0 to 7 are ignored by the setters: selecting page 8 leaves page 5 active.
TEST(VgaBios, PagesKeepTheirOwnCursorsAndTheShapeGoesToTheActivePage) {
  Vga vga;
  vga.set_cursor_position(0, 24, 79);
  vga.set_cursor_position(5, 3, 4);
  vga.set_cursor_position(8, 1, 1);  // no such page
  vga.select_active_page(5);
  vga.set_cursor_shape(0x000F);
  vga.select_active_page(8);
  EXPECT_EQ(vga.active_page(), 5);
  EXPECT_EQ(vga.cursor(0).row, 24);
  EXPECT_EQ(vga.cursor(0).column, 79);
  EXPECT_EQ(vga.cursor(0).shape, 0x0607);
  EXPECT_EQ(vga.cursor(5).row, 3);
  EXPECT_EQ(vga.cursor(5).column, 4);
  EXPECT_EQ(vga.cursor(5).shape, 0x000F);
  // Page 7 still at row 0 shows that the write to page 8 was dropped, not moved to the last page.
  // Reading a page that does not exist gives the default shape.
  EXPECT_EQ(vga.cursor(7).row, 0);
  EXPECT_EQ(vga.cursor(200).shape, 0x0607);
}

}  // namespace
}  // namespace gudgeon
