// The simulator's script reader over any text: besides memory and undefined-behaviour
// faults, an error names a line of the script, and a script never has more answers than
// the text has lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "tools/sim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const auto parsed = sim::parse_script(text);
  if (const auto* error = std::get_if<sim::ParseError>(&parsed)) {
    fuzz::require(error->line >= 1 && static_cast<std::size_t>(error->line) <= lines,
                  "an error names a line of the script");
    fuzz::require(!error->message.empty(), "an error says what is wrong");
  } else {
    const auto& script = std::get<sim::Script>(parsed);
    fuzz::require(script.answers.size() <= lines, "at most one answer a line");
  }
  return 0;
}
