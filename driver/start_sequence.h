// The console dialogue that opens a run: the advice line, the prompts for the values the
// command line did not give, with the note before the radius prompt, and the refusal of an
// answer that is not a number or an angular increment that could not finish.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "driver/options.h"

namespace gudgeon {

// More steps than this would make the plot and the report take too long (or never end).
inline constexpr std::int64_t max_sweep_steps = 10'000'000;

// Fills state.parameters: the given values as they are, the others from their prompts on
// `out`. The advice line comes before the first prompt shown, if any. An answer refused
// is said on `refusals` (the dialogue's stream, or the error stream of a quiet run).
void ask_parameters(std::istream& in, std::ostream& out, std::ostream& refusals,
                    const GivenParameters& given = {});

// Fills state.parameters without asking: the given values, defaults for the others.
void take_parameters(const GivenParameters& given);

}  // namespace gudgeon
