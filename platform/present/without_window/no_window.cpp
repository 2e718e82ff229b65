// A build without the window layer (GUDGEON_WINDOW=OFF) still answers the launcher's
// question, so that the launcher is the same in every build: there is never a window.
#include "platform/present/window_module.h"

namespace gudgeon {

std::unique_ptr<Presenter> load_window_presenter(Vga&, MouseDriver&, ConsoleKeyboard&,
                                                 std::string& why_not) {
  why_not = "this build has no window";
  return nullptr;
}

}  // namespace gudgeon
