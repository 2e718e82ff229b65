#include "platform/present/sdl/window_input.h"

#include "platform/console/keyboard.h"

namespace gudgeon {

void WindowInput::pointer_at(int window_x, int window_y) {
  const FramebufferPixel at = to_framebuffer(layout_, window_x, window_y);
  mouse_.pointer_moved(at.x, at.y);
}

void WindowInput::button_changed(MouseButton button, bool down, int window_x, int window_y) {
  // The driver records each change with the position it holds, so it moves first.
  pointer_at(window_x, window_y);
  mouse_.button_changed(button, down);
}

void WindowInput::key_pressed(std::int32_t key_code) {
  if (key_code >= 1 && key_code <= 127)
    keyboard_.push_key(static_cast<std::uint8_t>(key_code));
}

void WindowInput::close_requested() {
  for (const MouseButton button : {MouseButton::left, MouseButton::right, MouseButton::middle})
    mouse_.button_changed(button, false);
  keyboard_.push_key(escape_key);
}

}  // namespace gudgeon
