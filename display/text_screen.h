// The console screen around the graphics phase. save_text_screen keeps the text page,
// cursor position and cursor shape found at start and has the console keep its screen;
// restore_text_screen puts all of it back before the closing output.
#pragma once

namespace gudgeon {

void save_text_screen();
// Back to 80x25 colour text, cleared yellow on green.
void text_mode();
void restore_text_screen();

}  // namespace gudgeon
