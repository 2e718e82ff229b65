#include "display/number_fit.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace gudgeon {

std::string fit_number(double value, const char* format, std::size_t columns, int decimals,
                       PlusSign plus) {
  const int length = std::snprintf(nullptr, 0, format, value);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
  std::snprintf(text.data(), text.size(), format, value);
  std::string printed(text.data());
  // Only a finite value can be too wide: "inf" and "nan" fit any field.
  if (printed.size() <= columns || !std::isfinite(value))
    return printed;
  std::string engineering;
  for (int d = decimals; d >= 0; --d) {
    engineering = engineering_form_fixed(value, d, plus);
    if (engineering.size() <= columns)
      break;
  }
  return engineering;
}

}  // namespace gudgeon
