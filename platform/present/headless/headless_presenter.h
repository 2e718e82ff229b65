// The presenter of a machine without a display: the program draws into its framebuffer
// as usual, there is no pointing device, and waiting for input means waiting on standard
// input, where only Esc (or its end) can end a click wait.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>

#include "platform/present/presenter.h"

namespace gudgeon {

class ConsoleInput;

// What the note at the start of the graphics phase says: that no display could be had,
// that the user chose to go without one, or nothing (no graphics phase is shown).
enum class HeadlessNote { no_display, chosen, none };

class HeadlessPresenter final : public Presenter {
 public:
  // `reason`, when not empty, says why no display could be used ("cannot open display
  // :5: Connection refused"); without one, there was none to try.
  HeadlessPresenter(ConsoleInput& input, std::ostream& err, std::string reason = {},
                    HeadlessNote note = HeadlessNote::no_display)
      : input_(input), err_(err), reason_(std::move(reason)), note_(note) {}

  void video_mode_changed(std::int16_t mode) override;
  void wait_for_input(std::chrono::milliseconds timeout) override;
  void cursor_visibility_changed(bool) override {}
  void cursor_moved(std::int16_t, std::int16_t) override {}

 private:
  ConsoleInput& input_;
  std::ostream& err_;
  std::string reason_;
  HeadlessNote note_;
  bool told_ = false;
};

}  // namespace gudgeon
