/*
 * Turns the arguments into one ParsedOptions, stopping at the first error or at a request for help
 * or the version. Parser copies the arguments, parse() has getopt_long split them, and take()
 * stores each option in the record through number() and file_name(), which check the values.
 * Whatever is refused goes through fail(), which sets the outcome and the message together. The
 * option table serves both getopt and the messages. getopt keeps optind, optarg and optopt in
 * globals, so two parses must not run at the same time.
 */
#include "driver/options.h"

#include <getopt.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "driver/start_sequence.h"
#include "kinematics/pin_position.h"
#include "prompt/finite_number.h"

namespace gudgeon {

// The defaults and the report's name are spelt out in this text, so a change to the constants in
// options.h has to be made here too.
const char* const usage_text =
    "Usage: gudgeon [OPTION]...\n"
    "Compute the gudgeon pin position of an in-line slider-crank for crank angles\n"
    "from 0 to 180 degrees, plot it, and write the table to the report TOLM.OUT.\n"
    "\n"
    "  -l, --rod=LENGTH      connecting rod length; its prompt is skipped\n"
    "  -r, --radius=LENGTH   crank radius; its prompt is skipped\n"
    "  -s, --step=DEGREES    angular increment; its prompt is skipped\n"
    "  -o, --output=FILE     the report goes to FILE instead of TOLM.OUT; the\n"
    "                        closing line names FILE; - is standard output\n"
    "                        (so for --csv and --png)\n"
    "      --batch           no prompts (values not given take their defaults), no\n"
    "                        window and no graphics phase: compute, write the\n"
    "                        files, print the closing line, exit 0\n"
    "      --headless        the off-screen framebuffer even when a display is\n"
    "                        available\n"
    "  -q, --quiet           no dialogue and no closing line on standard output;\n"
    "                        errors still go to standard error\n"
    "      --png=FILE        also save the last screen shown as a 640x480 PNG (in\n"
    "                        --batch: the first screen, the plot with its menu)\n"
    "      --csv=FILE        also write the sweep as CSV: angle_deg, x, z,\n"
    "                        dz_dtheta, d2z_dtheta2, rod_angle_deg\n"
    "      --rpm=N           crank speed in rev/min: adds velocity and\n"
    "                        acceleration to the CSV\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Defaults: rod 2.4, radius 0.6, step 5 degrees. Exit status: 0 when every file\n"
    "was written, 1 when one could not be or the run failed (standard input could\n"
    "not be read, memory ran out), 2 for a usage error.\n";

namespace {

// Long-only options take values above the range of characters.
enum : int { opt_batch = 256, opt_headless, opt_png, opt_csv, opt_rpm };

// The last column is what getopt_long returns, because the flag pointers are null: -l and --rod
// both arrive in take() as 'l'. A new option needs a row here and a case there, and its letter, if
// it has one, in short_options. The closing null row ends getopt's search and the loops below.
const option long_options[] = {
    {"rod", required_argument, nullptr, 'l'},
    {"radius", required_argument, nullptr, 'r'},
    {"step", required_argument, nullptr, 's'},
    {"output", required_argument, nullptr, 'o'},
    {"batch", no_argument, nullptr, opt_batch},
    {"headless", no_argument, nullptr, opt_headless},
    {"png", required_argument, nullptr, opt_png},
    {"csv", required_argument, nullptr, opt_csv},
    {"rpm", required_argument, nullptr, opt_rpm},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"quiet", no_argument, nullptr, 'q'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing value its own return, told apart from an unknown option.
constexpr const char* short_options = ":l:r:s:o:qhV";

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string join(std::initializer_list<std::string_view> parts) {
  // The parts are only viewed, so a temporary such as in_quotes(optarg) may be passed: it lives
  // until the full expression with the call ends.
  std::string joined;
  for (const std::string_view part : parts)
    joined.append(part);
  return joined;
}

// Null for a value that has no row, which refused() uses to tell a known option from an unknown
// one.
const option* long_option_for(int value) {
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (o->val == value)
      return o;
  }
  return nullptr;
}

// Gives the long name even when the letter was typed: -l abc is reported as "--rod: 'abc' is not a
// finite number". The letter is the fallback for a value without a row; the values from 256 up,
// which would not fit a char, all have one.
std::string option_name(int value) {
  const option* o = long_option_for(value);
  const char letter[] = {static_cast<char>(value), '\0'};
  return o != nullptr ? join({"--", o->name}) : join({"-", letter});
}

std::string in_quotes(std::string_view text) {
  return join({"'", text, "'"});
}

// What the user typed for an option that getopt refused: the argument itself, less any
// "=value", so that the message names the option alone.
std::string typed_option(const char* argument, int short_option) {
  // A string_view must not be built from a null pointer.
  std::string_view typed = argument != nullptr ? argument : "";
  if (typed.starts_with("--")) {
    // "--batch=1" becomes "--batch"; without a '=' find() gives npos and substr() keeps the whole
    // argument.
    return std::string(typed.substr(0, typed.find('=')));
  }
  // Short options can be run together, as in -qx, so the letter comes from getopt and not from the
  // argument's text.
  const char letter[] = {static_cast<char>(short_option), '\0'};
  return join({"-", letter});
}

// The long options that an abbreviation could stand for; getopt accepts a prefix that
// names exactly one of them.
std::string candidates(std::string_view typed) {
  std::string names;
  // The caller must have checked for the leading "--": substr(2) throws on a shorter text.
  const std::string_view prefix = typed.substr(2);
  for (const option* o = long_options; o->name != nullptr; ++o) {
    if (!prefix.empty() && std::string_view(o->name).starts_with(prefix))
      names.append(names.empty() ? "--" : ", --").append(o->name);
  }
  return names;
}

// Made for one parse() call. getopt works on argv_, whose pointers lead into storage_, so storage_
// must not grow or change once the constructor is done.
class Parser {
 public:
  explicit Parser(std::span<const char* const> arguments) {
    for (const char* argument : arguments)
      storage_.emplace_back(argument != nullptr ? argument : "");
    // A second loop, because storage_ may move its strings while it grows, and a short string
    // keeps its characters inside the object: pointers taken in the first loop could dangle.
    for (std::string& argument : storage_)
      argv_.push_back(argument.data());
    // C code expects argv to end in a null pointer; argc is taken from storage_ and does not count
    // it.
    argv_.push_back(nullptr);
  }

  ParsedOptions parse() {
    // getopt keeps its place in globals: 0 starts it afresh, and it must not print.
    optind = 0;
    opterr = 0;
    const int argc = static_cast<int>(storage_.size());
    for (;;) {
      // No index is asked for, since the returned value already identifies the option.
      const int c = getopt_long(argc, argv_.data(), short_options, long_options, nullptr);
      if (c == -1)
        break;
      // The first of --help, --version or an error decides, as it comes.
      if (!take(c) || result_.outcome != ParseOutcome::run)
        return result_;
    }
    // By default GNU getopt moves the arguments that are not options behind the others, so options
    // after a stray word are still read and optind ends at the first stray one.
    if (optind < argc) {
      fail(join({in_quotes(argv_[static_cast<std::size_t>(optind)]),
                 ": unexpected argument; gudgeon takes options only"}));
      return result_;
    }
    // Has to wait for the last option, as --rpm may be given before --csv.
    check_combination();
    return result_;
  }

 private:
  // Returns false exactly when fail() has recorded an error. Help and version return true and end
  // the loop through the outcome instead. An option given twice keeps its last value.
  bool take(int c) {
    Options& o = result_.options;
    switch (c) {
      // The two lengths are checked here only for being finite numbers; zero or a negative value
      // passes.
      case 'l':
        return number(c, o.given.rod_length);
      case 'r':
        return number(c, o.given.crank_radius);
      case 's':
        if (!number(c, o.given.angle_step))
          return false;
        // The step is dereferenced only after number() has succeeded. A refused step is cleared
        // again, so that a step that is set is one that finishes the sweep.
        if (!sweep_step_accepted(*o.given.angle_step, max_sweep_steps)) {
          o.given.angle_step.reset();
          return fail(join({option_name(c), ": ", in_quotes(optarg),
                            " must be positive and reach 180 in at most 10,000,000 steps"}));
        }
        return true;
      case 'o':
        return file_name(c, o.report_name);
      case opt_png:
        return file_name(c, o.png_name);
      case opt_csv:
        return file_name(c, o.csv_name);
      case opt_rpm:
        if (!number(c, o.rpm))
          return false;
        // The value is finite by now, so this refuses zero and the negative numbers.
        if (!(*o.rpm > 0.0))
          return fail(join({option_name(c), ": ", in_quotes(optarg), " must be positive"}));
        return true;
      case opt_batch:
        o.mode = RunMode::batch;
        return true;
      case opt_headless:
        o.screen = ScreenChoice::headless;
        return true;
      case 'q':
        o.verbosity = Verbosity::quiet;
        return true;
      case 'h':
        result_.outcome = ParseOutcome::help;
        return true;
      case 'V':
        result_.outcome = ParseOutcome::version;
        return true;
      // A value can be missing only when the option is the last argument, which is then the one
      // just before optind.
      case ':':
        return fail(join({typed_option(argv_[static_cast<std::size_t>(optind - 1)], optopt),
                          ": needs a value"}));
      default:
        return refused();
    }
  }

  // '?': an unknown option, an ambiguous abbreviation, or a value given to an option that
  // takes none. getopt has moved past the argument that it refused.
  bool refused() {
    const char* argument = argv_[static_cast<std::size_t>(optind - 1)];
    const std::string typed = typed_option(argument, optopt);
    // For a value given to a long option that takes none, getopt sets optopt to that option's
    // table value: "--batch=1" gives opt_batch and "--batch: takes no value". For an unknown or
    // ambiguous long name it sets 0.
    if (optopt != 0 && long_option_for(optopt) != nullptr &&
        std::string_view(argument != nullptr ? argument : "").starts_with("--"))
      return fail(join({typed, ": takes no value"}));
    if (typed.starts_with("--")) {
      const std::string names = candidates(typed);
      // No option name contains a comma, so one in the list means at least two candidates: "--r"
      // yields "--rod, --radius, --rpm". With none or one the option is reported as unknown.
      if (names.find(',') != std::string::npos)
        return fail(join({typed, ": ambiguous option; it could be ", names}));
    }
    return fail(join({typed, ": unknown option"}));
  }

  // optarg is not null here, as the options that come this way are declared with
  // required_argument. A failed parse leaves `into` empty, even if an earlier use of the option
  // had set it.
  bool number(int c, std::optional<double>& into) {
    into = parse_number(optarg);
    if (!into)
      return fail(join({option_name(c), ": ", in_quotes(optarg), " is not a finite number"}));
    return true;
  }

  bool file_name(int c, std::string& into) {
    // "--csv=" arrives as an empty value. It is refused because an empty name in Options means
    // that no such file is wanted.
    if (*optarg == '\0')
      return fail(join({option_name(c), ": needs a file name"}));
    // Copied, since optarg points into storage_, which goes away with the Parser.
    into = optarg;
    return true;
  }

  // The result of fail() can be ignored here: parse() returns result_ right afterwards, with the
  // error in it.
  void check_combination() {
    const Options& o = result_.options;
    // Whether two outputs are one file needs the file system: see output_names.h.
    if (o.rpm && o.csv_name.empty())
      fail("--rpm: needs --csv, where velocity and acceleration are written");
  }

  // Always false, so that a check can end with `return fail(...)`.
  bool fail(std::string message) {
    result_.outcome = ParseOutcome::usage_error;
    result_.error = std::move(message);
    return false;
  }

  std::vector<std::string> storage_;
  std::vector<char*> argv_;
  ParsedOptions result_;
};

}  // namespace

std::optional<double> parse_number(std::string_view text) {
  return parse_finite_number(text);
}

// The Parser lasts for this call only; the returned record owns its strings and does not depend on
// it.
ParsedOptions parse_options(std::span<const char* const> arguments) {
  return Parser(arguments).parse();
}

}  // namespace gudgeon
