/*
 * Runs a table of output name triples through check_outputs and compares the error text that comes
 * back, where an empty text means the names are accepted. Each row gets a temporary directory of
 * its own, and its make callback first builds the files, folders and links that the names lead
 * through. The standard output flag is compared for accepted rows alone.
 */
#include "driver/output_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

namespace gudgeon {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct NamesCase {
  const char* what;
  std::function<void()> make;  // the folder, made in the test's own directory
  const char* report;
  const char* csv;
  const char* png;
  const char* error;  // empty: accepted
  // Not compared when error is set, so the value in a refused row has no effect.
  bool standard_output_taken;
};

// Names of one file are refused whatever their spelling; names that only look alike pass.
TEST(OutputNames, RefusesTwoOutputsThatAreOneFileAndOnlyThose) {
  // Taken before the first TempDir exists, for the check after the loop that the working directory
  // is back where it was.
  const std::string here = fs::current_path().string();
  const NamesCase cases[] = {
      {"distinct names", [] {}, "TOLM.OUT", "r.csv", "r.png", "", false},
      {"one name twice", [] {}, "TOLM.OUT", "TOLM.OUT", "",
       "--csv: 'TOLM.OUT' is also the report file", false},
      {"another spelling", [] {}, "r.txt", "", "./r.txt",
       "--png: './r.txt' is also the report file", false},
      {"CSV and PNG", [] {}, "TOLM.OUT", "a", "./a", "--png: './a' is also the CSV file", false},
      {"through a link to the file", [] { fs::create_symlink("r.txt", "alias"); }, "r.txt", "alias",
       "", "--csv: 'alias' is also the report file", false},
      {"through a linked folder",
       [] {
         // r.txt does not exist in data, so there is no file to compare: the two names can be
         // matched only through their folder.
         fs::create_directory("data");
         fs::create_directory_symlink("data", "alias");
       },
       "data/r.txt", "alias/r.txt", "", "--csv: 'alias/r.txt' is also the report file", false},
      {"through a link to an existing file",
       [] {
         testing_support::write_file("r.txt", "old");
         fs::create_symlink("r.txt", "alias");
       },
       "alias", "r.txt", "", "--csv: 'r.txt' is also the report file", false},
      {"a hard link is one file",
       [] {
         // Neither name is a link to the other, so resolving paths still leaves two different
         // ones; what they share is the file itself.
         testing_support::write_file("r.txt", "old");
         fs::create_hard_link("r.txt", "other");
       },
       "r.txt", "other", "", "--csv: 'other' is also the report file", false},
      // sub/.. is the parent of the folder that sub points to, not this one.
      {"dot-dot after a linked folder",
       [] {
         // The CSV name therefore means elsewhere/r.txt and is accepted. Shortening its text to
         // r.txt would refuse it.
         fs::create_directories("elsewhere/deep");
         fs::create_directory_symlink("elsewhere/deep", "sub");
       },
       "r.txt", "./sub/../r.txt", "", "", false},
      {"a folder not there, by spelling", [] {}, "out/r.txt", "", "out/./r.txt",
       "--png: 'out/./r.txt' is also the report file", false},
      {"standard output once", [] {}, "TOLM.OUT", "-", "", "", true},
      {"standard output twice", [] {}, "-", "/dev/stdout", "",
       "--csv: '/dev/stdout' is standard output, and so is the report file; only one output can be",
       true},
      {"standard output by descriptor", [] {}, "/dev/fd/1", "", "-",
       "--png: '-' is standard output, and so is the report file; only one output can be", true},
  };
  for (const NamesCase& c : cases) {
    // Must stand before make(), which uses relative names, and lives for one iteration, so that
    // one row's alias or r.txt cannot clash with the next row's.
    const TempDir dir;
    c.make();
    Options options;
    options.report_name = c.report;
    options.csv_name = c.csv;
    options.png_name = c.png;
    const OutputCheck check = check_outputs(options);
    EXPECT_EQ(check.error, c.error) << c.what;
    if (check.error.empty()) {
      EXPECT_EQ(check.standard_output_taken, c.standard_output_taken) << c.what;
    }
  }
  EXPECT_EQ(fs::current_path().string(), here);
}

}  // namespace
}  // namespace gudgeon
