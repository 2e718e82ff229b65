// What a completed click means, decided from the click record and the menu alone, so the
// whole table (buttons, the menu box with its inclusive bounds, its two rows) is tested
// without a screen.
#pragma once

#include "driver/program_state.h"

namespace gudgeon {

enum class ClickAction { show_read_out, show_menu, hide_menu, exit, ring_bell };

[[nodiscard]] ClickAction dispatch_click(const ClickRecord& click, const Menu& menu);

// Blanks the read-out field and writes the click's world coordinates at text row 2,
// column 60. The blank reaches the right edge, as far as the widest read-out does, so a
// narrow read-out after a wide one leaves nothing of it.
void show_read_out();

}  // namespace gudgeon
