// vpr and cf over any conversion text and value: besides memory and undefined-behaviour
// faults, cf's verdict and its console line must agree, an unusable conversion prints the
// error line, and a finite double printed with plain "lf" reads back (separators removed)
// to within the prompt family's tolerance.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "prompt/cf.h"
#include "prompt/precision_needed.h"
#include "prompt/vpr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  auto [conversion, rest] = fuzz::split_input(data, size);
  std::uint64_t bits = 0;
  const double value = fuzz::take_double(rest);
  std::memcpy(&bits, &value, sizeof bits);
  fuzz::AllKinds values;
  values.fill(bits, rest);

  std::ostringstream cf_out;
  const std::int8_t kind = cf(cf_out, conversion);
  fuzz::require(kind == -1 || kind == -3 || (kind >= 0 && kind <= kind_double),
                "cf gives a kind code or -1 or -3");
  fuzz::require(cf_out.str() == (kind < 0 ? "cf ERROR\n" : ""),
                "cf prints its error line exactly when it refuses");

  std::ostringstream out;
  const ValueRef ref = kind >= 0 ? values.of_kind(kind) : ValueRef{&values.real};
  vpr(out, "v", as_const(ref), conversion);
  const std::string printed = out.str();
  if (kind < 0)
    fuzz::require(printed == "cf ERROR\nvpr ERROR\n", "a refused conversion prints both errors");
  else
    fuzz::require(printed.starts_with("v = ") || printed == "vpr ERROR\n",
                  "vpr prints the label and the value, or its error line alone");

  if (conversion == "lf" && std::isfinite(value)) {
    std::string digits;
    for (const char c : printed.substr(4)) {
      if (c != ',')
        digits += c;
    }
    char* end = nullptr;
    const double read_back = std::strtod(digits.c_str(), &end);
    fuzz::require(end == digits.c_str() + digits.size(), "\"lf\" prints one plain number");
    fuzz::require(std::fabs(read_back - value) < precision_tolerance || read_back == value,
                  "\"lf\" prints a text that reads back to the value");
  }
  return 0;
}
