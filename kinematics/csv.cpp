#include "kinematics/csv.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "kinematics/pin_position.h"

namespace gudgeon {
namespace {

// Wide enough in range that r^4 and S^3 neither overflow nor underflow for any double
// lengths, so a derivative is lost only where it truly is not finite.
using extended = long double;

std::optional<double> finite(extended value) {
  const double rounded = static_cast<double>(value);
  if (!std::isfinite(rounded))
    return std::nullopt;
  return rounded;
}

class CsvWriter {
 public:
  explicit CsvWriter(ByteSink& sink) : sink_(sink) { block_.reserve(block_bytes + 512); }

  void text(std::string_view s) { block_.append(s); }

  void field(double value) {
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    if (error == std::errc{})
      block_.append(digits, end);
  }
  void field(const std::optional<double>& value) {
    if (value)
      field(*value);
  }

  // Ends a row; false once the sink has refused a block.
  bool end_row() {
    block_.push_back('\n');
    return block_.size() < block_bytes || spill();
  }
  bool spill() {
    ok_ = ok_ && (block_.empty() || sink_.write(block_));
    block_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t block_bytes = 1 << 16;
  ByteSink& sink_;
  std::string block_;
  bool ok_ = true;
};

}  // namespace

PinMotion pin_motion(const Parameters& parameters, double sin_angle, double cos_angle) {
  const extended r = parameters.crank_radius;
  const extended rod = parameters.rod_length;
  const extended s = sin_angle;
  const extended c = cos_angle;
  // pin_position's own test, so that the rows without derivatives are the rows whose
  // position has no real root, on every machine; the root itself keeps the wide range.
  if (pin_radicand(parameters, sin_angle) < 0.0)
    return {};
  const extended root = std::sqrt(rod * rod - r * r * s * s);

  // X = r cos + S with S = sqrt(L^2 - r^2 sin^2), and Z = (r + L) - X.
  const extended dx = -r * s - r * r * s * c / root;
  const extended d2x = -r * c - r * r * (c * c - s * s) / root -
                       r * r * r * r * s * s * c * c / (root * root * root);
  PinMotion motion;
  motion.dz_dtheta = finite(-dx);
  motion.d2z_dtheta2 = finite(-d2x);
  const extended ratio = r * s / rod;
  if (std::isnan(ratio))
    return motion;  // a rod of length zero at a dead centre
  // Rounding can take |r sin / L| a hair past 1 where the rod stands square to the crank.
  const double sine = static_cast<double>(std::fmax(-1.0L, std::fmin(1.0L, ratio)));
  motion.rod_angle_deg = finite(static_cast<extended>(std::asin(sine)) / degrees_to_radians);
  return motion;
}

double angular_speed(double rpm) {
  return 2.0 * std::numbers::pi * rpm / 60.0;
}

bool format_csv(ByteSink& sink, const Parameters& parameters, SweepState& sweep,
                std::optional<double> rpm, std::ostream& err) {
  CsvWriter out(sink);
  out.text("angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg");
  if (rpm)
    out.text(",velocity,acceleration");
  bool ok = out.end_row();
  const double omega = rpm ? angular_speed(*rpm) : 0.0;
  if (ok) {
    run_sweep(parameters, sweep, err, [&](double crank_angle, const PinPosition& position) {
      if (!ok)
        return;  // after a failure (a full disk) the remaining rows are not formatted
      const PinMotion motion = pin_motion(parameters, sweep.sin_angle, sweep.cos_angle);
      out.field(crank_angle);
      out.text(",");
      out.field(position.gudgeon_x);
      out.text(",");
      out.field(position.gudgeon_z);
      out.text(",");
      out.field(motion.dz_dtheta);
      out.text(",");
      out.field(motion.d2z_dtheta2);
      out.text(",");
      out.field(motion.rod_angle_deg);
      if (rpm) {
        const auto times = [](const std::optional<double>& v, double k) -> std::optional<double> {
          if (!v || !std::isfinite(*v * k))
            return std::nullopt;
          return *v * k;
        };
        out.text(",");
        out.field(times(motion.dz_dtheta, omega));
        out.text(",");
        out.field(times(motion.d2z_dtheta2, omega * omega));
      }
      ok = out.end_row();
    });
  }
  return out.spill() && ok;
}

}  // namespace gudgeon
