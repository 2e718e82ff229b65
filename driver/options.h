// The command line as one record: the parameters given (their prompts are skipped), the
// names of the files to write, batch or interactive, and which screen to use. Parsing is
// pure: it reads nothing but the arguments and says nothing itself, so that every error
// maps to exactly one line that the launcher prints before "Try 'gudgeon --help'.".
#pragma once

#include <optional>
#include <span>
#include <string>

namespace gudgeon {

// The values the prompts offer, and what --batch takes for a value not given.
inline constexpr double default_rod_length = 2.4;
inline constexpr double default_crank_radius = 0.6;
inline constexpr double default_angle_step = 5.0;
inline constexpr const char* default_report_name = "TOLM.OUT";

// Parameters from the command line; a value that is set skips its prompt.
struct GivenParameters {
  std::optional<double> rod_length;    // length unit
  std::optional<double> crank_radius;  // length unit
  std::optional<double> angle_step;    // degrees; always one that finishes the sweep
};

enum class RunMode { interactive, batch };
enum class ScreenChoice { automatic, headless };
// Quiet: no dialogue and no closing line on standard output, no headless line and no
// progress; errors and warnings still said.
enum class Verbosity { normal, quiet };

struct Options {
  GivenParameters given;
  std::string report_name = default_report_name;
  std::string csv_name;       // empty: no CSV
  std::string png_name;       // empty: no PNG
  std::optional<double> rpm;  // rev/min; only with a CSV
  RunMode mode = RunMode::interactive;
  ScreenChoice screen = ScreenChoice::automatic;
  Verbosity verbosity = Verbosity::normal;
};

enum class ParseOutcome { run, help, version, usage_error };

struct ParsedOptions {
  ParseOutcome outcome = ParseOutcome::run;
  Options options;
  std::string error;  // usage_error: "what: why", without the program name
};

// `arguments` as main() receives them, the program name first.
[[nodiscard]] ParsedOptions parse_options(std::span<const char* const> arguments);

// A finite double written wholly as a number (an optional sign, digits, a point, an
// exponent), independent of the locale; nullopt for anything else. The prompts judge
// their answers by the same rule.
[[nodiscard]] std::optional<double> parse_number(std::string_view text);

// The --help text.
extern const char* const usage_text;

}  // namespace gudgeon
