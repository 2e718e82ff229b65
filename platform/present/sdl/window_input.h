// The window's input as the program understands it: pointer positions become framebuffer
// pixels for the mouse driver, every button change reaches the driver in the order it
// happened and at the position where it happened, keys with a character become console
// keys, and closing the window asks to leave as the Esc key does.
// Free of any windowing library: the presenter translates its events into these calls.
#pragma once

#include <cstdint>

#include "platform/mousedrv/mouse_driver.h"
#include "platform/present/sdl/window_layout.h"

namespace gudgeon {

class ConsoleKeyboard;

class WindowInput {
 public:
  WindowInput(MouseDriver& mouse, ConsoleKeyboard& keyboard) : mouse_(mouse), keyboard_(keyboard) {}

  void set_layout(const WindowLayout& layout) { layout_ = layout; }
  const WindowLayout& layout() const { return layout_; }

  // Positions are in the window's pointer units. Over the black bars the pointer is off
  // the screen: it stays where it last was on the image, and a press there is not a click.
  // Returns whether the position is on the image.
  bool pointer_at(int window_x, int window_y);
  void button_changed(MouseButton button, bool down, int window_x, int window_y);
  // A key code that is a character (1 to 127, Esc being 27) is a console key; other keys
  // (function keys, modifiers, arrows) have no character and are not.
  void key_pressed(std::int32_t key_code);
  // No button may stay held once the window is gone, or the click wait would never end.
  void close_requested();

 private:
  MouseDriver& mouse_;
  ConsoleKeyboard& keyboard_;
  WindowLayout layout_;
};

}  // namespace gudgeon
