#include "kinematics/pin_position.h"

#include <ostream>
#include <string>

#include "kinematics/extended_choice.h"
#include "kinematics/pin_position_steps.h"

namespace gudgeon {
namespace {

using extended = extended_choice::Extended;

}  // namespace

PinPosition pin_position(double crank_angle, const Parameters& parameters, SweepState& sweep,
                         std::ostream& err) {
  return pin_position_steps<extended>(crank_angle, parameters.rod_length, parameters.crank_radius,
                                      sweep.sin_angle, sweep.cos_angle,
                                      [&err] { err << domain_error_line; });
}

PinPosition pin_position(double crank_angle, const Parameters& parameters, SweepState& sweep,
                         std::int64_t& domain_errors) {
  return pin_position_steps<extended>(crank_angle, parameters.rod_length, parameters.crank_radius,
                                      sweep.sin_angle, sweep.cos_angle,
                                      [&domain_errors] { ++domain_errors; });
}

void write_domain_errors(std::ostream& err, std::int64_t count) {
  // In blocks: a long sweep with a short rod has millions of these lines.
  constexpr std::int64_t lines_per_block = 1024;
  std::string block;
  for (std::int64_t left = count; left > 0; left -= lines_per_block) {
    const std::int64_t lines = left < lines_per_block ? left : lines_per_block;
    if (block.size() != static_cast<std::size_t>(lines) * domain_error_line.size()) {
      block.clear();
      for (std::int64_t i = 0; i < lines; ++i)
        block.append(domain_error_line);
    }
    err << block;
  }
}

double pin_radicand(const Parameters& parameters, double sin_angle) {
  return radicand_steps<extended>(parameters.rod_length, parameters.crank_radius, sin_angle);
}

const char* extended_arithmetic() {
  return extended_choice::name;
}

double advance_crank_angle(double crank_angle, double angle_step) {
  return advance_crank_angle_steps<extended>(crank_angle, angle_step);
}

std::optional<std::int64_t> sweep_step_count(double angle_step, std::int64_t limit) {
  if (!(angle_step > 0.0)) {
    return std::nullopt;
  }
  std::int64_t count = 0;
  for (double angle = sweep_start_deg; angle <= sweep_end_deg;
       angle = advance_crank_angle(angle, angle_step)) {
    if (++count > limit) {
      return std::nullopt;
    }
  }
  return count;
}

bool sweep_step_accepted(double angle_step, std::int64_t limit) {
  if (!(angle_step > 0.0))
    return false;
  if (angle_step > sweep_end_deg)
    return limit >= 1;  // 0, then past the end
  // An addition below the end rounds a sum under 360 to extended and then to double: off
  // by less than 360 * 2^-52, taken twice over. The k-th angle is then within
  // k * (step -+ error) of 0, so the count lies between 180 / (step + error) and
  // 180 / (step - error) + 1; the factors cover the rounding of these bounds themselves.
  constexpr double error = 2 * 360.0 * 0x1p-52;
  if (angle_step > 2 * error) {
    const double most = sweep_end_deg / (angle_step - error) * (1 + 1e-9) + 1;
    if (most <= static_cast<double>(limit))
      return true;
    const double fewest = sweep_end_deg / (angle_step + error) * (1 - 1e-9);
    if (fewest >= static_cast<double>(limit))
      return false;
  }
  return sweep_step_count(angle_step, limit).has_value();
}

}  // namespace gudgeon
