// The desktop window's presenter lives in a module of its own, gudgeon-window.so, loaded
// only when a display is named: a run without one never loads SDL and the dozens of
// libraries behind it. The module is looked for beside the executable (the build tree),
// then in the installed library folder, found relative to the executable first.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/present/presenter.h"

namespace gudgeon {

class Vga;
class ConsoleKeyboard;

// The display the environment names (DISPLAY, else WAYLAND_DISPLAY); empty when none.
inline std::string named_display() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return {};
}

// Loads the module and connects to the desktop. Null when that fails, with `why_not`
// saying so as "cannot open display NAME: reason".
std::unique_ptr<Presenter> load_window_presenter(Vga& vga, MouseDriver& mouse,
                                                 ConsoleKeyboard& keyboard, std::string& why_not);

// What the module exports. The layout of the objects passed is that of the build both were
// made in, so a module from another build is refused by its interface number.
inline constexpr int window_module_interface = 1;
inline constexpr char window_module_entry[] = "gudgeon_open_window_module";
struct WindowModuleRequest {
  int interface = window_module_interface;
  Vga* vga = nullptr;
  MouseDriver* mouse = nullptr;
  ConsoleKeyboard* keyboard = nullptr;
  std::string* why_not = nullptr;
};
using WindowModuleEntry = Presenter* (*)(const WindowModuleRequest*);

}  // namespace gudgeon
