// The presenter of a desktop: a window that shows the adapter's framebuffer through its
// palette, scaled by whole numbers, and brings the real pointer, buttons and keys to the
// mouse driver and the console keys. The window exists while graphics mode is on.
#pragma once

#include <memory>
#include <string>

#include "platform/present/presenter.h"

namespace gudgeon {

class Vga;
class ConsoleKeyboard;

// Connects to the desktop now, so that the window can open quickly later. Null, with the
// reason in `why_not`, when there is no usable display (the connection fails, or only an
// offscreen or dummy video driver is offered).
std::unique_ptr<Presenter> open_window_presenter(Vga& vga, MouseDriver& mouse,
                                                 ConsoleKeyboard& keyboard, std::string& why_not);

}  // namespace gudgeon
