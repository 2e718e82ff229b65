// The command line over any arguments (the bytes split at NUL, after the program's name):
// besides memory and undefined-behaviour faults, parsing twice gives the same answer, an
// error and its message come together, what is accepted holds together (finite values, a
// step that ends the sweep, the speed only with a CSV; whether two names are one file is asked of
// the file system later, not here), --help or --version put first decide whatever follows, and a
// help or version answer stands whatever is appended. No option list is written here, so options
// added later are covered. Each argument is also tried as a number: one accepted reads back from
// its shortest form.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"
#include "fuzz/fuzz_input.h"
#include "kinematics/pin_position.h"

namespace {

using gudgeon::fuzz::require;

bool same(const gudgeon::ParsedOptions& a, const gudgeon::ParsedOptions& b) {
  const auto bits = [](const std::optional<double>& v) {
    return v ? std::bit_cast<std::uint64_t>(*v) : std::uint64_t{0x7ff4'dead'beef'0000};
  };
  const gudgeon::Options& x = a.options;
  const gudgeon::Options& y = b.options;
  return a.outcome == b.outcome && a.error == b.error &&
         bits(x.given.rod_length) == bits(y.given.rod_length) &&
         bits(x.given.crank_radius) == bits(y.given.crank_radius) &&
         bits(x.given.angle_step) == bits(y.given.angle_step) && bits(x.rpm) == bits(y.rpm) &&
         x.report_name == y.report_name && x.csv_name == y.csv_name && x.png_name == y.png_name &&
         x.mode == y.mode && x.screen == y.screen;
}

gudgeon::ParsedOptions parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  return gudgeon::parse_options(argv);
}

void check_number(std::string_view text) {
  const std::optional<double> value = gudgeon::parse_number(text);
  if (!value)
    return;
  require(std::isfinite(*value), "an accepted number is finite");
  char shortest[64];
  const auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, *value);
  require(error == std::errc{}, "to_chars writes the number");
  const std::optional<double> again = gudgeon::parse_number(std::string_view(shortest, end));
  require(again && std::bit_cast<std::uint64_t>(*again) == std::bit_cast<std::uint64_t>(*value),
          "an accepted number reads back from its shortest form");
  // The C library reads the same text the same way (the fuzzer runs in the C locale).
  const std::string terminated(text);
  char* stop = nullptr;
  const double c_value = std::strtod(terminated.c_str(), &stop);
  require(*stop == '\0' && c_value == *value, "strtod reads the whole text as the same number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gudgeon;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments{"gudgeon"};
  for (std::size_t from = 0; from <= all.size() && arguments.size() < 17;) {
    const std::size_t end = std::min(all.find('\0', from), all.size());
    arguments.emplace_back(all.substr(from, end - from));
    from = end + 1;
  }
  for (std::size_t i = 1; i < arguments.size(); ++i)
    check_number(arguments[i]);

  const ParsedOptions parsed = parse(arguments);
  require(same(parsed, parse(arguments)), "parsing again gives the same answer");
  require((parsed.outcome == ParseOutcome::usage_error) == !parsed.error.empty(),
          "an error message comes with a usage error, and only with one");

  if (parsed.outcome == ParseOutcome::run) {
    const Options& o = parsed.options;
    for (const auto& value : {o.given.rod_length, o.given.crank_radius, o.given.angle_step, o.rpm})
      require(!value || std::isfinite(*value), "every value given is finite");
    require(!o.given.angle_step || sweep_step_count(*o.given.angle_step, 10'000'000),
            "a step given ends the sweep in at most 10,000,000 steps");
    require(!o.rpm || (*o.rpm > 0.0 && !o.csv_name.empty()), "a positive speed, with a CSV");
    require(!o.report_name.empty(), "a report name");
  }

  for (const char* first : {"--help", "--version"}) {
    std::vector<std::string> led = arguments;
    led.insert(led.begin() + 1, first);
    const ParseOutcome wanted = first[2] == 'h' ? ParseOutcome::help : ParseOutcome::version;
    require(parse(led).outcome == wanted, "--help or --version first decides");
  }
  if (parsed.outcome == ParseOutcome::help || parsed.outcome == ParseOutcome::version) {
    std::vector<std::string> longer = arguments;
    longer.emplace_back("--no-such-option");
    longer.emplace_back("stray");
    require(parse(longer).outcome == parsed.outcome, "help or version stands, whatever follows");
  }
  return 0;
}
