// gudgeon-sim: runs gudgeon in-process from a script of answers, pointer moves, button
// presses and keys, writing the report and screen PNGs into a directory.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/sim/script.h"
#include "tools/sim/simulator.h"

namespace {

// Returns the code it is given, so that main can print the text and leave in one statement:
// standard output and 0 when help was asked for, standard error and 2 for a bad command line.
int usage(std::ostream& to, int code) {
  to << "usage: gudgeon-sim [--dir DIRECTORY] SCRIPT\n"
        "Runs gudgeon on a simulated machine. SCRIPT is a file ('-' for standard input);\n"
        "the report TOLM.OUT and the PNGs are written to DIRECTORY (default: the current\n"
        "directory). The program's own output goes to standard output and error, and the\n"
        "exit code is the program's.\n\n"
     << gudgeon::sim::script_help();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path directory = ".";
  const char* script_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return usage(std::cout, 0);
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      // Steps past the directory as well, or the next round would take it for the script.
      directory = argv[++i];
    } else if (script_path == nullptr) {
      script_path = argv[i];
    } else {
      return usage(std::cerr, 2);
    }
  }
  if (script_path == nullptr)
    return usage(std::cerr, 2);

  std::string text;
  if (std::strcmp(script_path, "-") == 0) {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    // Binary mode leaves line endings alone; parse_script deals with carriage returns itself.
    std::ifstream file(script_path, std::ios::binary);
    if (!file) {
      std::cerr << "gudgeon-sim: cannot read " << script_path << '\n';
      return 2;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const auto parsed = gudgeon::sim::parse_script(text);
  // The variant holds either a script or an error, and get_if gives null when it is a script.
  if (const auto* error = std::get_if<gudgeon::sim::ParseError>(&parsed)) {
    std::cerr << "gudgeon-sim: " << script_path << ':' << error->line << ": " << error->message
              << '\n';
    return 2;
  }
  std::error_code ignored;
  // This has to come before run_script, which makes the directory its working directory. One that
  // already exists is not an error.
  std::filesystem::create_directories(directory, ignored);
  const auto result = gudgeon::sim::run_script(std::get<gudgeon::sim::Script>(parsed), directory,
                                               std::cout, std::cerr);
  for (const std::string& name : result.failed_pngs) {
    std::cerr << "gudgeon-sim: could not write " << name << '\n';
  }
  // A PNG that could not be written outweighs the program's own exit code, so a caller that sees 0
  // knows that every requested picture was saved.
  return result.failed_pngs.empty() ? result.exit_code : 2;
}
