// The one place that decides how extended intermediates are computed: the x87 hardware
// where long double is that format, integer arithmetic that rounds the same everywhere else
// (see cmake/extended_precision.cmake). For the kinematics' sources only, which are built
// with GUDGEON_SOFTWARE_EXTENDED set one way or the other.
#pragma once

#include <cfloat>

#include "kinematics/extended/soft_extended.h"

namespace gudgeon::extended_choice {

#if GUDGEON_SOFTWARE_EXTENDED
using Extended = SoftExtended;
inline constexpr const char* name = "software";
#else
static_assert(LDBL_MANT_DIG == 64,
              "long double is not the x87 format: configure the software path");
using Extended = long double;
inline constexpr const char* name = "x87 hardware";
#endif

}  // namespace gudgeon::extended_choice
