// The entry point of gudgeon-window.so, the one symbol the module exports.
#include "platform/present/sdl/window_presenter.h"
#include "platform/present/window_module.h"

extern "C" __attribute__((visibility("default"))) gudgeon::Presenter* gudgeon_open_window_module(
    const gudgeon::WindowModuleRequest* request) {
  if (request == nullptr || request->interface != gudgeon::window_module_interface)
    return nullptr;
  return gudgeon::open_window_presenter(*request->vga, *request->mouse, *request->keyboard,
                                        *request->why_not)
      .release();
}
