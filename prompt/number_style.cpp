#include "prompt/number_style.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "prompt/precision_needed.h"
#include "prompt/value_format.h"

namespace gudgeon {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// a × 10^-exponent. Below about 1e-308 the power of ten itself
// overflows, and only there the scaling takes two steps; everywhere else it is the single
// product, so the mantissa's last digits stay those of that product.
double scale_by_power_of_ten(double magnitude, int exponent) {
  const double power = std::pow(10.0, -exponent);
  if (std::isfinite(power)) {
    return magnitude * power;
  }
  constexpr int first_step = 300;
  return magnitude * std::pow(10.0, first_step) * std::pow(10.0, -exponent - first_step);
}

template <typename Floating>
struct Engineering {
  Floating mantissa;  // from 1 up to 1000 in magnitude, with the value's sign
  std::int16_t exponent;
};

// `value` finite and not zero.
template <typename Floating>
Engineering<Floating> engineering_parts(Floating value) {
  const Floating magnitude = std::fabs(value);
  // Finite and non-zero: the logarithm lies between -324 and 309.
  auto exponent = static_cast<std::int16_t>(std::floor(std::log10(static_cast<double>(magnitude))));
  auto mantissa = static_cast<Floating>(scale_by_power_of_ten(magnitude, exponent));
  // From [1, 10) this lowers the exponent to the next multiple of three at or below it;
  // the "< 1" also mends a logarithm that rounded up to the next power of ten.
  while (exponent % 3 != 0 || mantissa < 1) {
    mantissa = static_cast<Floating>(mantissa * 10.0);
    --exponent;
  }
  if (value < 0) {
    mantissa = -mantissa;
  }
  return {mantissa, exponent};
}

template <typename Floating>
std::string engineering(Floating value, std::string_view suffix) {
  assert(std::isfinite(value));
  // Zero has no logarithm, and the search for a mantissa of at least 1
  // would never end; it shows as zero times ten to the zero.
  if (value == 0) {
    return "0 E0" + std::string(suffix);
  }
  const auto [mantissa, exponent] = engineering_parts(value);
  constexpr std::string_view mantissa_specification =
      std::is_same_v<Floating, float> ? std::string_view("f") : std::string_view("lf");
  const std::int16_t precision = precision_needed(mantissa, mantissa_specification);
  return format_with_precision('f', precision, mantissa) + " E" + std::to_string(exponent) +
         std::string(suffix);
}

}  // namespace

std::string engineering_form_fixed(double value, int decimals, PlusSign plus) {
  assert(std::isfinite(value));
  const auto format = [&](double mantissa) {
    std::string text = format_with_precision('f', decimals, mantissa);
    if (plus == PlusSign::shown && text.front() != '-')
      text.insert(0, 1, '+');
    return text;
  };
  if (value == 0)
    return format(value) + " E0";
  auto [mantissa, exponent] = engineering_parts(value);
  std::string text = format(mantissa);
  // 999.96 with one decimal prints as 1000.0: a thousand of this power is one of the next.
  if (std::fabs(std::strtod(text.c_str(), nullptr)) >= 1000.0) {
    mantissa /= 1000.0;
    exponent = static_cast<std::int16_t>(exponent + 3);
    text = format(mantissa);
  }
  return text + " E" + std::to_string(exponent);
}

bool has_exponent(std::string_view text) {
  return text.find_first_of("eE") != std::string_view::npos;
}

std::string engineering_form(float value, std::string_view suffix) {
  return engineering(value, suffix);
}

std::string engineering_form(double value, std::string_view suffix) {
  return engineering(value, suffix);
}

void group_digits(std::string& text) {
  std::size_t anchor = text.rfind('.');
  if (anchor == std::string::npos) {
    const std::size_t last_digit = text.find_last_of("0123456789");
    if (last_digit == std::string::npos) {
      return;
    }
    anchor = last_digit + 1;
  }
  std::size_t run_start = anchor;
  while (run_start > 0 && is_digit(text[run_start - 1])) {
    --run_start;
  }
  const std::size_t run_length = anchor - run_start;
  // Inserting leftward leaves every position still to be visited where it was.
  for (std::size_t from_anchor = 3; from_anchor < run_length; from_anchor += 3) {
    text.insert(anchor - from_anchor, 1, ',');
  }
}

}  // namespace gudgeon
