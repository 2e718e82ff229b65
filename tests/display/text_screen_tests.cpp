/*
 * Takes a text page through save_text_screen, a switch to graphics and back, and
 * restore_text_screen, then checks that its cells and cursor return. The functions under test take
 * no arguments: they work on the installed machine and keep what they saved in the shared
 * state.text_screen, so a save has to precede its restore. Pages lie 4096 bytes apart, and the 80
 * x 25 two-byte cells at the start of each, 4000 bytes, are compared.
 */
#include "display/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_machine.h"

namespace gudgeon {
namespace {

class RecordingTextScreen final : public TextScreen {
 public:
  void save() override { calls += "save "; }
  void restore() override { calls += "restore "; }
  std::string calls;
};

class TextScreenSave : public testing::Test {
 protected:
  void SetUp() override { m.vga.set_video_mode(video_mode_text); }
  // A page filled with distinctive cells, blinking attributes included.
  void fill_page(std::uint8_t page) {
    auto memory = m.vga.text_memory();
    for (std::size_t i = 0; i < 4000; i += 2) {
      memory[page * 4096u + i] = static_cast<std::uint8_t>('A' + i % 26);
      // Attributes start over every 128 cells and letters every 13, so a page put back one cell or
      // one row out of place does not compare equal.
      memory[page * 4096u + i + 1] = static_cast<std::uint8_t>(0x80 | (i / 2) % 0x80);
    }
  }
  std::vector<std::uint8_t> page_cells(std::uint8_t page) const {
    const auto memory = m.vga.text_memory();
    return {memory.begin() + page * 4096, memory.begin() + page * 4096 + 4000};
  }
  // The whole exit of a run: graphics, then text mode and the restore.
  void run_graphics_phase_and_restore() {
    m.vga.set_video_mode(video_mode_graphics);
    text_mode();
    restore_text_screen();
  }
  testing_support::TestMachine m;
};

TEST_F(TextScreenSave, ThePageCursorAndShapeFoundAtStartComeBack) {
  for (const std::uint8_t page : {0, 3}) {
    fill_page(page);
    m.vga.select_active_page(page);
    m.vga.set_cursor_position(page, 17, 42);
    m.vga.set_cursor_shape(0x000F);  // a block cursor
    const std::vector<std::uint8_t> found = page_cells(page);

    save_text_screen();
    EXPECT_EQ(state.text_screen.saved_page, page);
    EXPECT_EQ(state.text_screen.saved_cursor, 17 << 8 | 42);
    EXPECT_EQ(state.text_screen.saved_cursor_shape, 0x000F);
    run_graphics_phase_and_restore();

    EXPECT_EQ(m.vga.video_mode(), video_mode_text);
    EXPECT_EQ(m.vga.active_page(), page);
    // int{page} prints a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(page_cells(page), found) << "page " << int{page};
    EXPECT_EQ(m.vga.cursor(page).row, 17);
    EXPECT_EQ(m.vga.cursor(page).column, 42);
    EXPECT_EQ(m.vga.cursor(page).shape, 0x000F);
  }
}

TEST_F(TextScreenSave, TextModeClearsYellowOnGreen) {
  m.vga.set_video_mode(video_mode_graphics);
  text_mode();
  const auto cells = page_cells(0);
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    ASSERT_EQ(cells[i], ' ');
    // Background 2 is green, foreground 14 is yellow, and the blink bit 0x80 is clear.
    ASSERT_EQ(cells[i + 1], 0x2E);
  }
}

TEST_F(TextScreenSave, TheConsoleScreenIsSavedFirstAndRestoredLast) {
  RecordingTextScreen console;
  Machine recorded{m.vga, m.mouse, m.keyboard, console, m.in, m.out, m.err};
  // Replaces the fixture's machine for this test, so that save and restore reach the recorder.
  const InstalledMachine installed(recorded);
  save_text_screen();
  EXPECT_EQ(console.calls, "save ");
  text_mode();
  EXPECT_EQ(console.calls, "save ");
  restore_text_screen();
  EXPECT_EQ(console.calls, "save restore ");
}

}  // namespace
}  // namespace gudgeon
