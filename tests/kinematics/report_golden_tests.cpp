// Whole reports, byte for byte, against references made by the x86-64 build with the x87
// hardware path (tests/fixtures/reports). The same test is built with the software
// extended path, on x86-64 and on machines without the x87, so every build must print what
// the hardware printed. GUDGEON_UPDATE_GOLDENS=1 rewrites the references, from the
// hardware path only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
#include "tests/support/temp_dir.h"

namespace gudgeon {
namespace {

using testing_support::fixture;
using testing_support::read_file;
using testing_support::write_file;

struct ReportCase {
  std::string name;
  Parameters parameters;
};

std::vector<ReportCase> report_cases() {
  std::ifstream table(fixture("reports/cases.txt"));
  std::vector<ReportCase> cases;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string name, rod, radius, step;
    fields >> name >> rod >> radius >> step;
    // strtod, as the prompts convert what is typed.
    cases.push_back({name,
                     {std::strtod(rod.c_str(), nullptr), std::strtod(radius.c_str(), nullptr),
                      std::strtod(step.c_str(), nullptr)}});
  }
  return cases;
}

bool updating() {
  const char* update = std::getenv("GUDGEON_UPDATE_GOLDENS");
  return update != nullptr && std::strcmp(update, "1") == 0;
}

// Each report in one chunk, and in chunks of a few rows on one thread and on several, so
// that the chunks' order, the rows before each and the DOMAIN lines between them count
// wherever the tests run, whatever its cores.
struct Split {
  const char* name;
  SweepThreads threads;
};
const Split splits[] = {
    {"one chunk", SweepThreads{1, 0}},
    {"chunks of 3 on the calling thread", SweepThreads{1, 3}},
    {"chunks of 5 on 3 threads", SweepThreads{3, 5}},
    {"chunks of 2 on 8 threads", SweepThreads{8, 2}},
};

TEST(ReportGolden, EveryParameterSetPrintsTheReferenceBytes) {
  ASSERT_STREQ(extended_arithmetic(), GUDGEON_EXPECTED_EXTENDED)
      << "this binary is not on the arithmetic it is meant to prove";
  const std::vector<ReportCase> cases = report_cases();
  ASSERT_GE(cases.size(), 10u) << "tests/fixtures/reports/cases.txt unreadable";
  const bool update = updating() && std::strcmp(extended_arithmetic(), "x87 hardware") == 0;
  for (const ReportCase& c : cases) {
    const auto expected_report = fixture("reports/" + c.name + ".OUT");
    const auto expected_err = fixture("reports/" + c.name + ".err");
    for (const Split& split : splits) {
      SweepState sweep;
      std::ostringstream err;
      StringSink report;
      ASSERT_TRUE(format_report(report, c.parameters, sweep, err, {}, split.threads));
      if (update) {
        write_file(expected_report, report.text);
        write_file(expected_err, err.str());
        break;
      }
      ASSERT_TRUE(std::filesystem::exists(expected_report)) << expected_report;
      EXPECT_TRUE(report.text == read_file(expected_report))
          << c.name << ", " << split.name << ": the report differs from " << expected_report << " ("
          << extended_arithmetic() << " build)";
      EXPECT_EQ(err.str(), read_file(expected_err)) << c.name << ", " << split.name;
    }
  }
}

}  // namespace
}  // namespace gudgeon
