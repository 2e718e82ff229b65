#include "kinematics/csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kinematics/chunked_sweep.h"
#include "kinematics/pin_position.h"
#include "kinematics/report.h"
#include "tests/kinematics/mechanism.h"

namespace gudgeon {
namespace {

using Row = std::vector<std::string>;

using testing_support::mechanism;

struct Csv {
  std::string text;
  std::string err;
  std::vector<Row> rows;  // the header first
};

Csv csv_of(const Parameters& parameters, std::optional<double> rpm = {}) {
  StringSink sink;
  SweepState sweep;
  std::ostringstream err;
  EXPECT_TRUE(format_csv(sink, parameters, sweep, rpm, err));
  Csv csv{sink.text, err.str(), {}};
  std::size_t from = 0;
  for (std::size_t end; (end = csv.text.find('\n', from)) != std::string::npos; from = end + 1) {
    Row row;
    const std::string line = csv.text.substr(from, end - from);
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      row.push_back(line.substr(start, comma - start));
    row.push_back(line.substr(start));
    csv.rows.push_back(row);
  }
  EXPECT_EQ(from, csv.text.size()) << "the last line must end with LF";
  return csv;
}

double number(const std::string& field) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == field.data() + field.size()) << "'" << field << "'";
  return value;
}

double omega_of(double rpm) {
  return 2.0 * std::numbers::pi * rpm / 60.0;
}

enum Column { angle, x, z, dz, d2z, rod_angle, velocity, acceleration };

TEST(Csv, HeaderNamesTheColumnsAndTheRpmAddsTwo) {
  EXPECT_EQ(csv_of(mechanism(2.4, 0.6)).rows.at(0),
            (Row{"angle_deg", "x", "z", "dz_dtheta", "d2z_dtheta2", "rod_angle_deg"}));
  EXPECT_EQ(csv_of(mechanism(2.4, 0.6), 3000.0).rows.at(0),
            (Row{"angle_deg", "x", "z", "dz_dtheta", "d2z_dtheta2", "rod_angle_deg", "velocity",
                 "acceleration"}));
}

TEST(Csv, RowsAreTheReportsStepsWithTheVeryDoublesItRounds) {
  for (const double step : {5.0, 7.0, 0.5, 0.1}) {
    const Parameters p = mechanism(2.4, 0.6, step);
    const Csv csv = csv_of(p, 600.0);
    ASSERT_EQ(csv.rows.size() - 1, static_cast<std::size_t>(*sweep_step_count(step, 1'000'000)));
    EXPECT_EQ(csv.text.find('\r'), std::string::npos);

    StringSink report;
    SweepState sweep;
    std::ostringstream err;
    ASSERT_TRUE(format_report(report, p, sweep, err));
    std::size_t row = 1;
    run_sweep(p, sweep, err, [&](double crank_angle, const PinPosition& position) {
      const Row& fields = csv.rows.at(row);
      ASSERT_EQ(fields.size(), 8u);
      // Shortest round-trip: reading the text back gives the same double, bit for bit.
      EXPECT_EQ(number(fields[angle]), crank_angle);
      EXPECT_EQ(number(fields[x]), position.gudgeon_x);
      EXPECT_EQ(number(fields[z]), position.gudgeon_z);
      char line[64];
      std::snprintf(line, sizeof line, "%9.3lf%9.3lf%9.3lf\r\n", number(fields[angle]),
                    number(fields[x]), number(fields[z]));
      EXPECT_NE(report.text.find(line), std::string::npos) << "step " << step << ": " << line;
      ++row;
    });
  }
}

// Closed forms at the dead centres and at 90 degrees, where the rod's lean is greatest.
TEST(Csv, MotionAtTheDeadCentresAndAtNinetyDegreesFollowsTheClosedForms) {
  struct Case {
    double rod, radius, rpm;
  };
  const Case cases[] = {
      {2.4, 0.6, 3000.0}, {3.0, 1.0, 1500.0}, {150.0, 45.0, 6000.0}, {4.0, 1.0, 60.0}};
  for (const Case& c : cases) {
    const Csv csv = csv_of(mechanism(c.rod, c.radius, 90.0), c.rpm);
    ASSERT_EQ(csv.rows.size(), 4u);
    const double r = c.radius, l = c.rod, w = omega_of(c.rpm);
    const Row& tdc = csv.rows[1];
    const Row& mid = csv.rows[2];
    const Row& bdc = csv.rows[3];
    const auto near = [](double expected, double actual) {
      return std::abs(actual - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
    };
    // Top dead centre: at rest, accelerating at r w^2 (1 + r/L).
    EXPECT_EQ(number(tdc[dz]), 0.0);
    EXPECT_EQ(number(tdc[velocity]), 0.0);
    EXPECT_EQ(number(tdc[rod_angle]), 0.0);
    EXPECT_PRED2(near, r * (1 + r / l), number(tdc[d2z]));
    EXPECT_PRED2(near, r * w * w * (1 + r / l), number(tdc[acceleration]));
    // 90 degrees: dZ/dtheta = r, the rod leans by asin(r/L).
    EXPECT_PRED2(near, r, number(mid[dz]));
    EXPECT_PRED2(near, r * w, number(mid[velocity]));
    EXPECT_PRED2(near, std::asin(r / l) * 180.0 / std::numbers::pi, number(mid[rod_angle]));
    // Bottom dead centre: -r w^2 (1 - r/L). sin(180 deg) is not quite 0 with the
    // program's factor, so the speed is only nearly zero.
    EXPECT_PRED2(near, 0.0, number(bdc[dz]));
    EXPECT_PRED2(near, -r * (1 - r / l), number(bdc[d2z]));
    EXPECT_PRED2(near, -r * w * w * (1 - r / l), number(bdc[acceleration]));
  }
}

// The derivatives against central differences of X from pin_position itself, so the CSV's
// formulas and the report's positions are tied together.
TEST(Csv, DerivativesMatchFiniteDifferencesOfX) {
  const double h_deg = 0.01;
  const double h = h_deg * degrees_to_radians;
  for (const auto& [rod, radius] : {std::pair{2.4, 0.6}, {3.0, 1.0}, {1.2, 1.0}, {10.0, 0.5}}) {
    const Parameters p = mechanism(rod, radius);
    for (double angle = 5.0; angle < 180.0; angle += 12.5) {
      SweepState sweep;
      std::ostringstream err;
      const auto x_at = [&](double a) { return pin_position(a, p, sweep, err).gudgeon_x; };
      const double before = x_at(angle - h_deg), after = x_at(angle + h_deg);
      const double here = x_at(angle);
      const PinMotion motion = pin_motion(p, sweep.sin_angle, sweep.cos_angle);
      ASSERT_TRUE(motion.dz_dtheta && motion.d2z_dtheta2);
      const double scale = radius * (1 + radius / rod);
      // Z = (r + L) - X, so dZ = -dX.
      EXPECT_NEAR(-(after - before) / (2 * h), *motion.dz_dtheta, 1e-6 * scale)
          << rod << ", " << radius << " at " << angle;
      EXPECT_NEAR(-(after - 2 * here + before) / (h * h), *motion.d2z_dtheta2, 1e-5 * scale)
          << rod << ", " << radius << " at " << angle;
    }
  }
}

TEST(Csv, FieldsWithoutARealValueAreEmpty) {
  // L < r: from about 30 degrees to 150 the rod cannot reach the cylinder axis.
  const Csv csv = csv_of(mechanism(0.5, 1.0, 30.0), 1000.0);
  ASSERT_EQ(csv.rows.size(), 8u);
  const Row& at_60 = csv.rows[3];
  EXPECT_EQ(at_60[angle], "60");
  EXPECT_FALSE(at_60[x].empty());  // the report's value: the root counts as 0
  for (int c = dz; c <= acceleration; ++c)
    EXPECT_EQ(at_60[c], "") << "column " << c;
  EXPECT_NE(csv.rows[1][dz], "");  // 0 degrees has its position
  // The same "sqrt: DOMAIN error" lines as the report, for the same rows.
  StringSink report;
  SweepState sweep;
  std::ostringstream report_err;
  ASSERT_TRUE(format_report(report, mechanism(0.5, 1.0, 30.0), sweep, report_err));
  EXPECT_EQ(csv.err, report_err.str());
  EXPECT_NE(csv.err, "");

  // Degenerate mechanisms never print inf or nan in a derived field.
  for (const auto& [rod, radius] : {std::pair{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}}) {
    const Csv degenerate = csv_of(mechanism(rod, radius, 1.0), 60.0);
    for (std::size_t i = 1; i < degenerate.rows.size(); ++i) {
      for (int c = dz; c <= acceleration; ++c) {
        const std::string& field = degenerate.rows[i][static_cast<std::size_t>(c)];
        EXPECT_TRUE(field.empty() || std::isfinite(number(field)))
            << rod << ", " << radius << " row " << i << " column " << c << ": " << field;
      }
    }
  }
}

TEST(Csv, HugeAndTinyLengthsKeepTheirDerivatives) {
  // r^4 and S^3 would leave the double range; the motion scales with the lengths.
  for (const double scale : {1e200, 1e-200, 1e300}) {
    const Parameters big = mechanism(3.0 * scale, 1.0 * scale);
    const Parameters unit = mechanism(3.0, 1.0);
    const double s = std::sin(45.0 * degrees_to_radians), c = std::cos(45.0 * degrees_to_radians);
    const PinMotion scaled = pin_motion(big, s, c);
    const PinMotion plain = pin_motion(unit, s, c);
    ASSERT_TRUE(scaled.dz_dtheta && scaled.d2z_dtheta2 && scaled.rod_angle_deg) << scale;
    EXPECT_NEAR(*scaled.dz_dtheta / scale, *plain.dz_dtheta, 1e-12) << scale;
    EXPECT_NEAR(*scaled.d2z_dtheta2 / scale, *plain.d2z_dtheta2, 1e-12) << scale;
    EXPECT_NEAR(*scaled.rod_angle_deg, *plain.rod_angle_deg, 1e-12) << scale;
  }
}

// Spreadsheets and scripts read the file the same way wherever it was written: a locale that
// writes decimal commas and groups thousands changes no byte.
TEST(Csv, TheTextIsTheSameInALocaleWithDecimalCommas) {
  struct Comma final : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  const Parameters p = mechanism(150.0, 45.0, 2.5);
  const std::string plain = csv_of(p, 6000.0).text;

  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
  // The C library's own, where one with decimal commas is installed.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    if (std::setlocale(LC_ALL, name) != nullptr)
      break;
  }
  std::ostringstream probe;
  probe << 1234.5;
  const std::string localized = csv_of(p, 6000.0).text;
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);

  ASSERT_EQ(probe.str(), "1.234,5") << "the comma locale is not in effect";
  EXPECT_EQ(localized, plain);
}

TEST(Csv, ChunksOnAnyNumberOfThreadsGiveTheBytesOfOneChunk) {
  const Parameters cases[] = {mechanism(2.4, 0.6, 0.1), mechanism(0.5, 1.0, 0.7),
                              mechanism(1.0, 1.0, 0.3), mechanism(1e-6, 1e5, 1.0)};
  const SweepThreads splits[] = {{3, 7}, {8, 1}, {2, 4096}};
  for (const Parameters& p : cases) {
    SweepState sweep;
    std::ostringstream whole_err;
    StringSink whole;
    ASSERT_TRUE(format_csv(whole, p, sweep, 3000.0, whole_err, SweepThreads{1, 1 << 20}));
    for (const SweepThreads& split : splits) {
      std::ostringstream err;
      StringSink chunked;
      ASSERT_TRUE(format_csv(chunked, p, sweep, 3000.0, err, split));
      EXPECT_TRUE(chunked.text == whole.text)
          << "L=" << p.rod_length << " step=" << p.angle_step << ", " << split.threads
          << " threads, chunks of " << split.chunk_rows;
      EXPECT_EQ(err.str(), whole_err.str());
    }
  }
}

TEST(Csv, StopsAtTheFirstBlockTheSinkRefuses) {
  class Refusing final : public ByteSink {
   public:
    bool write(std::string_view) override {
      ++calls;
      return false;
    }
    int calls = 0;
  };
  Refusing sink;
  SweepState sweep;
  std::ostringstream err;
  EXPECT_FALSE(format_csv(sink, mechanism(2.4, 0.6, 0.001), sweep, 3000.0, err));
  EXPECT_EQ(sink.calls, 1);
}

}  // namespace
}  // namespace gudgeon
