// The screen image of an X window sent at the framebuffer's own size through shared memory
// and enlarged by the server (RENDER, nearest pixel): a quarter of the bytes of a 2x image
// cross to the server, and none of them through memory that neither side has touched
// before. Only for a local server with MIT-SHM and RENDER and a visual of 8 bits a channel.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/present/sdl/window_layout.h"

namespace gudgeon {

class X11Picture {
 public:
  // Null when the server or the window's visual cannot take this way (SDL's window surface
  // is used then). Sends a first, black image to the server's copy at once, so that both
  // sides have touched their memory before the first picture needs it.
  [[nodiscard]] static std::unique_ptr<X11Picture> make(Display* display, Window window,
                                                        int width_px, int height_px);
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;
  ~X11Picture();

  // The display is gone: nothing more is asked of the server.
  void forget_display() { display_lost_ = true; }

  // The visual's pixel value of a colour.
  [[nodiscard]] std::uint32_t pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
  // One row of the image, to be written before send(); the server has done with the last.
  [[nodiscard]] std::span<std::uint32_t> row(int y);

  // The image into the window at the layout's scale and place, the bars black; back once
  // the server has done it, so that the memory is free to be written again. False, with
  // nothing sent, for a scale the server's sampling cannot show exactly.
  [[nodiscard]] bool send(const WindowLayout& layout);

 private:
  X11Picture(Display* display, int width_px, int height_px)
      : display_(display), width_px_(width_px), height_px_(height_px) {}

  Display* display_;
  bool display_lost_ = false;
  int width_px_;
  int height_px_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  Pixmap pixmap_ = 0;
  GC gc_ = nullptr;
  Picture source_ = 0;  // the pixmap, read through a scaling transform
  Picture target_ = 0;  // the window
  int source_scale_ = 0;
  int red_shift_ = 0;
  int green_shift_ = 0;
  int blue_shift_ = 0;
};

}  // namespace gudgeon
