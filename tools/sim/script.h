// The simulator's scripts: answers to the prompts, then what a user does while the program
// waits. Each line is one batch of steps that arrive together, between two reads of the
// mouse driver; steps within a line are joined by "+". Format: see script_help().
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/mousedrv/mouse_driver.h"

namespace gudgeon::sim {

struct MoveStep {
  int x_px;
  int y_px;
};
struct ButtonStep {
  MouseButton button;
  bool down;
};
struct KeyStep {
  std::uint8_t key;
};
struct PngStep {
  std::string name;  // file name inside the output directory
};
struct WindowCloseStep {};

using Step = std::variant<MoveStep, ButtonStep, KeyStep, PngStep, WindowCloseStep>;
using Batch = std::vector<Step>;

struct Script {
  std::vector<std::string> answers;  // one line each, in order
  std::vector<Batch> batches;        // the rest, one batch per idle wait
};

struct ParseError {
  int line;
  std::string message;
};

// A script, or the first error with its line number.
std::variant<Script, ParseError> parse_script(std::string_view text);

std::string_view script_help();

}  // namespace gudgeon::sim
