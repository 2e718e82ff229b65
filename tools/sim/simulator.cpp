/*
 * Runs the program against simulated devices, with the script in the place of the user. run_script
 * supplies the answers as the input stream, and the presenter applies one batch to the mouse and
 * keyboard each time the program waits. Once the batches are used up, it releases the buttons and
 * ends the keyboard input. Snapshots and counts go straight into the RunResult that run_script
 * returns. The program's state and the working directory belong to the whole process, so two runs
 * must not overlap.
 */
#include "tools/sim/simulator.h"

#include <deque>
#include <filesystem>
#include <sstream>

#include "driver/program.h"
#include "platform/console/keyboard.h"
#include "platform/console/text_screen.h"
#include "platform/machine.h"
#include "platform/mousedrv/mouse_driver.h"
#include "platform/png/png.h"
#include "platform/present/presenter.h"
#include "platform/vga/vga.h"

namespace gudgeon::sim {
namespace {

// Keys from the script; once the script is used up the end of input is Esc.
class ScriptKeyboard final : public Keyboard {
 public:
  void push(std::uint8_t key) { keys_.push_back(key); }
  void end() { ended_ = true; }
  // After the end a key is always waiting, so a program that polls before it reads still gets to
  // see Esc.
  bool key_waiting() override { return !keys_.empty() || ended_; }
  // Queued keys are handed out first, even after the end. Then each read gives Esc, however often
  // it is called; before the end, an empty queue gives -1.
  int read_key() override {
    if (keys_.empty())
      return ended_ ? escape_key : -1;
    const int key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<std::uint8_t> keys_;
  bool ended_ = false;
};

class ScriptPresenter final : public Presenter {
 public:
  ScriptPresenter(const Script& script, const std::filesystem::path& directory, Vga& vga,
                  MouseDriver& mouse, ScriptKeyboard& keyboard, RunResult& result)
      : script_(script),
        directory_(directory),
        vga_(vga),
        mouse_(mouse),
        keyboard_(keyboard),
        result_(result) {}

  void video_mode_changed(std::int16_t) override {}
  void cursor_visibility_changed(bool) override {}
  void cursor_moved(std::int16_t, std::int16_t) override {}

  // A batch arrives each time the program actually waits, as a user acts while it waits.
  void wait_for_input(std::chrono::milliseconds timeout) override {
    // A timeout of zero is only a poll and must not use up a batch.
    if (timeout.count() == 0)
      return;
    // next_ stays at the end, so every later wait comes here as well.
    if (next_ == script_.batches.size()) {
      finish();
      return;
    }
    for (const Step& step : script_.batches[next_])
      apply(step);
    ++next_;
    ++result_.batches_delivered;
  }

 private:
  void apply(const Step& step) {
    if (const auto* move = std::get_if<MoveStep>(&step)) {
      mouse_.pointer_moved(move->x_px, move->y_px);
    } else if (const auto* button = std::get_if<ButtonStep>(&step)) {
      mouse_.button_changed(button->button, button->down);
    } else if (const auto* key = std::get_if<KeyStep>(&step)) {
      keyboard_.push(key->key);
    } else if (const auto* png = std::get_if<PngStep>(&step)) {
      snapshot(png->name);
    } else if (std::holds_alternative<WindowCloseStep>(step)) {
      // This leaves next_ alone, so later batches still arrive if the program goes on waiting
      // after the close.
      finish();
    }
  }

  // Nothing more will happen: let go of every button and end the input.
  void finish() {
    for (const MouseButton b : {MouseButton::left, MouseButton::right, MouseButton::middle}) {
      mouse_.button_changed(b, false);
    }
    keyboard_.end();
  }

  // Copies the screen, pointer and program state as they are now, since the run goes on changing
  // them. A second snapshot of the same name replaces the first, and the copy is kept even if the
  // file cannot be written.
  void snapshot(const std::string& name) {
    Snapshot shot;
    shot.pixels.assign(vga_.pixels().begin(), vga_.pixels().end());
    shot.palette = vga_.palette();
    shot.pointer_x = mouse_.x_px();
    shot.pointer_y = mouse_.y_px();
    shot.cursor_visible = mouse_.cursor_visible();
    shot.state = state;
    result_.snapshots[name] = std::move(shot);
    if (write_png(directory_ / name, vga_) != PngStatus::ok)
      result_.failed_pngs.push_back(name);
  }

  const Script& script_;
  std::filesystem::path directory_;
  Vga& vga_;
  MouseDriver& mouse_;
  ScriptKeyboard& keyboard_;
  RunResult& result_;
  std::size_t next_ = 0;
};

// Enters a directory for the run and leaves it afterwards.
class WorkingDirectory {
 public:
  // The old directory is read before the change. If the change throws, the destructor does not
  // run, and there is nothing to restore.
  explicit WorkingDirectory(const std::filesystem::path& to)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~WorkingDirectory() {
    // The overload with an error code is used because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace

RunResult run_script(const Script& script, const std::filesystem::path& directory,
                     std::ostream& out, std::ostream& err) {
  RunResult result;
  std::string typed;
  // Each answer ends in a newline, so an empty one is still a line. A prompt beyond the last
  // answer meets the end of the stream.
  for (const std::string& answer : script.answers)
    typed += answer + '\n';
  std::istringstream in(typed);

  // Resolved before the working directory changes. A relative "out" would otherwise be looked up
  // inside itself, and the PNGs would go to out/out.
  const std::filesystem::path absolute = std::filesystem::absolute(directory);
  // The state is global, so it is reset here to keep an earlier run from showing in this one.
  state = ProgramState{};
  Vga vga;
  MouseDriver mouse;
  ScriptKeyboard keyboard;
  DetachedTextScreen text_screen;
  ScriptPresenter presenter(script, absolute, vga, mouse, keyboard, result);
  mouse.set_host(&presenter);
  vga.set_mode_observer([&](std::int16_t mode) { presenter.video_mode_changed(mode); });
  Machine machine{vga, mouse, keyboard, text_screen, in, out, err};
  // This object and in_directory are declared after the devices, so they are destroyed before
  // them, also when the program throws.
  const InstalledMachine installed(machine);
  const WorkingDirectory in_directory(absolute);
  result.exit_code = run_program();
  return result;
}

}  // namespace gudgeon::sim
