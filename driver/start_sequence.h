// The console dialogue that opens a run: the advice line, the three prompts with the note
// between the first two, and the refusal of an angular increment that could not finish.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace gudgeon {

// More steps than this would make the plot and the report take too long (or never end).
inline constexpr std::int64_t max_sweep_steps = 10'000'000;

// Fills state.parameters from the three prompts.
void ask_parameters(std::istream& in, std::ostream& out);

}  // namespace gudgeon
