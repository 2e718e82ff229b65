// The presenter of the web edition: the canvas #screen shows the framebuffer through the
// palette, pixel for pixel, whenever the program waits; the pointer over it is the mouse
// (its position to the pixel under it, its buttons), and the keys of the page reach the
// console keys. Waiting hands the browser its thread until an event arrives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/present/presenter.h"

namespace gudgeon {

class Vga;

// A batch run has no graphics phase: what it draws for its PNG is never shown.
enum class PageView { shown, hidden };

class PagePresenter final : public Presenter {
 public:
  PagePresenter(Vga& vga, MouseDriver& mouse, PageView view = PageView::shown);

  void video_mode_changed(std::int16_t mode) override;
  void wait_for_input(std::chrono::milliseconds timeout) override;
  void cursor_visibility_changed(bool visible) override;
  // The page may not move the user's pointer; the next real move puts it right.
  void cursor_moved(std::int16_t, std::int16_t) override {}

 private:
  bool deliver_pointer();  // true when something arrived
  void present();

  Vga& vga_;
  MouseDriver& mouse_;
  PageView view_;
  // The framebuffer as the canvas takes it, a pixel's RGBA bytes to a word; every byte is written
  // before it is shown, so it is never cleared first (1.2 MB the page need not fill before the
  // first picture).
  std::unique_ptr<std::uint32_t[]> rgba_;
  std::optional<std::uint64_t> presented_generation_;
  bool graphics_ = false;
};

}  // namespace gudgeon
