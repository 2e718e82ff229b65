// vin over any conversion text, default and typed input: besides memory and undefined-
// behaviour faults, it must read exactly one line (none for an unusable conversion), and
// the console must show the label and its bracket first. vin_number over the same input
// must store a finite number or the default, read whole lines only, and ask once more for
// every line it refused.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "prompt/cf.h"
#include "prompt/vin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  auto [conversion, rest] = fuzz::split_input(data, size);
  const double default_value = fuzz::take_double(rest);
  const std::string typed(rest);

  fuzz::AllKinds values;
  const std::int8_t kind = conversion_kind(conversion);
  const ValueRef destination = kind >= 0 ? values.of_kind(kind) : ValueRef{&values.real};
  std::istringstream in(typed);
  std::ostringstream out;
  vin(in, out, "v", destination, conversion, default_value, "u");

  const std::string left{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t line_end = typed.find('\n');
  const std::string expected_left = kind < 0                        ? typed
                                    : line_end == std::string::npos ? std::string()
                                                                    : typed.substr(line_end + 1);
  fuzz::require(left == expected_left, "vin reads exactly one line, none when unusable");
  fuzz::require(out.str().starts_with("v ["), "the prompt starts with its label");

  std::istringstream number_in(typed);
  std::ostringstream number_out;
  std::ostringstream refusals;
  double number = 0.0;
  vin_number(number_in, number_out, refusals, "v", number, default_value, "u");
  fuzz::require(std::isfinite(number) || std::memcmp(&number, &default_value, sizeof number) == 0,
                "vin_number stores a finite number or the default");
  const std::string number_left{std::istreambuf_iterator<char>(number_in),
                                std::istreambuf_iterator<char>()};
  fuzz::require(typed.ends_with(number_left) &&
                    (number_left.empty() || typed[typed.size() - number_left.size() - 1] == '\n'),
                "vin_number reads whole lines");
  const std::string shown = number_out.str();
  const std::string prompt = shown.substr(0, shown.find("] ? ") + 4);
  std::size_t prompts = 0;
  for (std::size_t at = 0; (at = shown.find(prompt, at)) != std::string::npos; at += prompt.size())
    ++prompts;
  const std::string refused = refusals.str();
  fuzz::require(
      prompts == 1 + static_cast<std::size_t>(std::count(refused.begin(), refused.end(), '\n')),
      "one more question for every refusal");
  return 0;
}
