#include "platform/present/browser/page_presenter.h"

#include <emscripten.h>

#include <array>
#include <bit>

#include "platform/console/browser/page_console.h"
#include "platform/png/png.h"
#include "platform/vga/vga.h"

// The JavaScript halves live in screen.js, which the page loads before the program.
// clang-format off
EM_JS(int, page_screen_take_pointer, (int* event), {
  return gudgeonScreen.takePointer(HEAP32.subarray(event >> 2, (event >> 2) + 3));
});
// The canvas takes the pixels straight from the program's memory: no copy on the way.
EM_JS(void, page_screen_show, (const std::uint32_t* rgba, int width, int height), {
  gudgeonScreen.show(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
});
EM_JS(void, page_screen_mode, (int graphics), { gudgeonScreen.setGraphics(graphics !== 0); });
EM_JS(void, page_screen_pointer_visible, (int visible), {
  gudgeonScreen.setPointerVisible(visible !== 0);
});
// clang-format on

namespace gudgeon {
namespace {

enum class PointerEvent { none = 0, moved = 1, button = 2 };

}  // namespace

PagePresenter::PagePresenter(Vga& vga, MouseDriver& mouse, PageView view)
    : vga_(vga),
      mouse_(mouse),
      view_(view),
      rgba_(new std::uint32_t[static_cast<std::size_t>(graphics_width_px) * graphics_height_px]) {}

void PagePresenter::video_mode_changed(std::int16_t mode) {
  if (view_ == PageView::hidden)
    return;
  graphics_ = mode == video_mode_graphics;
  set_page_key_mode(graphics_);
  page_screen_mode(graphics_ ? 1 : 0);
  if (graphics_)
    presented_generation_.reset();
}

void PagePresenter::cursor_visibility_changed(bool visible) {
  page_screen_pointer_visible(visible ? 1 : 0);
}

bool PagePresenter::deliver_pointer() {
  bool arrived = false;
  std::array<int, 3> event{};
  for (;;) {
    const auto kind = static_cast<PointerEvent>(page_screen_take_pointer(event.data()));
    if (kind == PointerEvent::none)
      return arrived;
    arrived = true;
    if (kind == PointerEvent::moved)
      mouse_.pointer_moved(event[0], event[1]);
    else
      mouse_.button_changed(static_cast<MouseButton>(event[0]), event[1] != 0);
  }
}

// Only while the program waits, as the window does: never half-way through the menu's
// save-under.
void PagePresenter::present() {
  if (!graphics_ || presented_generation_ == vga_.generation())
    return;
  // A pixel's four bytes in one store: the first frame waits for this loop.
  static_assert(std::endian::native == std::endian::little, "RGBA as the canvas reads it");
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb8 c = widen_colour(vga_.palette()[i]);
    colours[i] =
        c.red | (std::uint32_t{c.green} << 8) | (std::uint32_t{c.blue} << 16) | 0xFF000000U;
  }
  const auto pixels = vga_.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    rgba_[i] = colours[pixels[i] & 0x0F];
  page_screen_show(rgba_.get(), graphics_width_px, graphics_height_px);
  presented_generation_ = vga_.generation();
}

void PagePresenter::wait_for_input(std::chrono::milliseconds timeout) {
  if (deliver_pointer() || timeout.count() == 0) {
    present();
    return;
  }
  present();
  wait_for_page_input(timeout);
  deliver_pointer();
}

}  // namespace gudgeon
