// The machine the program runs on: the graphics adapter, the mouse driver, the console
// keys, the console screen and the standard streams. The program reaches them only
// through machine(); the start-up code (or a test) installs one for the length of a run.
#pragma once

#include <iosfwd>

namespace gudgeon {

class Vga;
class MouseDriver;
class Keyboard;
class TextScreen;

// What a standard stream is connected to, for output meant only for a person watching.
enum class StreamKind { file_or_pipe, terminal };

struct Machine {
  Vga& vga;
  MouseDriver& mouse;
  Keyboard& keyboard;
  TextScreen& text_screen;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  StreamKind err_kind = StreamKind::file_or_pipe;
  unsigned cpus = 1;  // CPUs the process may run on, for the sweep's threads
};

// The installed machine; using it when none is installed is a bug.
Machine& machine();

// Installs a machine for its own lifetime and puts the previous one back afterwards.
class InstalledMachine {
 public:
  explicit InstalledMachine(Machine& machine);
  ~InstalledMachine();
  InstalledMachine(const InstalledMachine&) = delete;
  InstalledMachine& operator=(const InstalledMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace gudgeon
