// Names of parameterised cases that differ by their angular increment.
#pragma once

#include <string>

namespace gudgeon::testing_support {

inline std::string step_name(double step) {
  std::string name = "step_" + std::to_string(step);
  for (char& c : name) {
    if (c == '.')
      c = '_';
  }
  return name;
}

}  // namespace gudgeon::testing_support
