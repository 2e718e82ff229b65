// Runs the whole program in this process on a scripted machine: the prompts read the
// script's answers, the mouse driver and the console keys are fed its batches whenever
// the program waits, and "png" steps write the screen. Nothing is shown anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "driver/program_state.h"
#include "tools/sim/script.h"

namespace gudgeon::sim {

// The machine as a "png" step found it.
struct Snapshot {
  std::vector<std::uint8_t> pixels;  // 640 x 480 palette indices
  std::array<std::uint32_t, 16> palette{};
  int pointer_x = 0;
  int pointer_y = 0;
  bool cursor_visible = false;
  ProgramState state;
};

struct RunResult {
  int exit_code = 0;
  std::map<std::string, Snapshot> snapshots;  // by png name
  std::vector<std::string> failed_pngs;       // names that could not be written
  int batches_delivered = 0;
};

// Runs the script with `directory` as the current directory (the report and the PNGs
// land there). The program's standard output and error go to `out` and `err`.
RunResult run_script(const Script& script, const std::filesystem::path& directory,
                     std::ostream& out, std::ostream& err);

}  // namespace gudgeon::sim
