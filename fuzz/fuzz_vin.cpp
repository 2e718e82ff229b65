// vin over any conversion text, default and typed input: besides memory and undefined-
// behaviour faults, it must read exactly one line (none for an unusable conversion), and
// the console must show the label and its bracket first.
#include <cstddef>
#include <cstdint>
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
  return 0;
}
