#include "platform/present/sdl/window_input.h"

#include "platform/console/keyboard.h"
#include "platform/vga/vga.h"

namespace gudgeon {

namespace {

bool on_image(const FramebufferPixel& at) {
  return at.x >= 0 && at.x < graphics_width_px && at.y >= 0 && at.y < graphics_height_px;
}

}  // namespace

bool WindowInput::pointer_at(int window_x, int window_y) {
  const FramebufferPixel at = to_framebuffer(layout_, window_x, window_y);
  if (!on_image(at))
    return false;
  mouse_.pointer_moved(at.x, at.y);
  return true;
}

void WindowInput::button_changed(MouseButton button, bool down, int window_x, int window_y) {
  // The driver records each change with the position it holds, so it moves first.
  const bool on_screen = pointer_at(window_x, window_y);
  // A press on the bars would snap to the image's edge and hit whatever lies there (the
  // menu's "Exit" at the top left). A release always counts, or the button would stay
  // held; it happens where the pointer last was on the image.
  if (down && !on_screen)
    return;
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
