#include "platform/present/headless/headless_presenter.h"

#include <ostream>

#include "platform/console/console_input.h"
#include "platform/vga/vga.h"

namespace gudgeon {

void HeadlessPresenter::video_mode_changed(std::int16_t mode) {
  // Said once, when it matters: the graphics phase has begun and no mouse can end it.
  if (mode != video_mode_graphics || told_ || note_ == HeadlessNote::none)
    return;
  told_ = true;
  if (note_ == HeadlessNote::chosen)
    err_ << "gudgeon: headless as asked";
  else
    err_ << "gudgeon: " << (reason_.empty() ? "no display found" : reason_);
  err_ << "; the plot is drawn off screen, press Esc to end the run\n" << std::flush;
}

void HeadlessPresenter::wait_for_input(std::chrono::milliseconds timeout) {
  if (timeout.count() != 0)
    input_.wait_readable(timeout);
}

}  // namespace gudgeon
