#include "platform/vga/pixel_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gudgeon {
namespace {

// Far beyond any pixel, yet small enough that the difference of two ends stays finite: it
// stands in for infinity, so that an infinite end still has a direction.
constexpr double far_away = 0x1p1022;

double tame(double value) {
  return std::clamp(value, -far_away, far_away);
}

enum class Axis { none, x, y };

// The edge of the square that cut one end of the segment.
struct Cut {
  Axis axis = Axis::none;
  double at = 0.0;
};

// Liang-Barsky: narrows [t_enter, t_leave] by one edge, p t <= q; false when nothing is left.
bool clip_edge(double p, double q, Cut edge, double& t_enter, Cut& enter, double& t_leave,
               Cut& leave) {
  if (p == 0.0)
    return q >= 0.0;
  const double t = q / p;
  if (p < 0.0) {
    if (t > t_leave)
      return false;
    if (t > t_enter) {
      t_enter = t;
      enter = edge;
    }
  } else {
    if (t < t_enter)
      return false;
    if (t < t_leave) {
      t_leave = t;
      leave = edge;
    }
  }
  return true;
}

// The u of the segment where its v is `v`, from the end whose v lies nearer: with ends
// near 1e300, u0 + t (u1 - u0) from the far end would cancel to nothing.
double interpolate(double u0, double v0, double u1, double v1, double v) {
  if (std::abs(v - v0) <= std::abs(v - v1))
    return u0 + (v - v0) / (v1 - v0) * (u1 - u0);
  return u1 + (v - v1) / (v0 - v1) * (u0 - u1);
}

// The end moved onto the edge that cut it: exactly on the edge, the other coordinate on
// the segment.
void move_onto(const PixelSegment& s, Cut cut, double& x, double& y) {
  if (cut.axis == Axis::x) {
    x = cut.at;
    y = interpolate(s.y0, s.x0, s.y1, s.x1, cut.at);
  } else if (cut.axis == Axis::y) {
    y = cut.at;
    x = interpolate(s.x0, s.y0, s.x1, s.y1, cut.at);
  }
}

}  // namespace

std::int16_t saturate_to_int16(double value) {
  if (std::isnan(value))
    return std::numeric_limits<std::int16_t>::min();
  const double rounded = std::round(value);
  if (rounded <= pixel_range_lowest)
    return std::numeric_limits<std::int16_t>::min();
  if (rounded >= pixel_range_highest)
    return std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(rounded);
}

bool rounds_into_int16(double value) {
  const double rounded = std::round(value);
  return rounded >= pixel_range_lowest && rounded <= pixel_range_highest;
}

std::optional<PixelSegment> clip_to_int16_range(PixelSegment s) {
  if (std::isnan(s.x0) || std::isnan(s.y0) || std::isnan(s.x1) || std::isnan(s.y1))
    return std::nullopt;
  s = PixelSegment{tame(s.x0), tame(s.y0), tame(s.x1), tame(s.y1)};
  const double dx = s.x1 - s.x0;
  const double dy = s.y1 - s.y0;
  double t_enter = 0.0;
  double t_leave = 1.0;
  Cut enter;
  Cut leave;
  const Cut left{Axis::x, pixel_range_lowest};
  const Cut right{Axis::x, pixel_range_highest};
  const Cut top{Axis::y, pixel_range_lowest};
  const Cut bottom{Axis::y, pixel_range_highest};
  if (!clip_edge(-dx, s.x0 - pixel_range_lowest, left, t_enter, enter, t_leave, leave) ||
      !clip_edge(dx, pixel_range_highest - s.x0, right, t_enter, enter, t_leave, leave) ||
      !clip_edge(-dy, s.y0 - pixel_range_lowest, top, t_enter, enter, t_leave, leave) ||
      !clip_edge(dy, pixel_range_highest - s.y0, bottom, t_enter, enter, t_leave, leave))
    return std::nullopt;
  // An end inside the square stays exactly where it was.
  PixelSegment clipped = s;
  move_onto(s, enter, clipped.x0, clipped.y0);
  move_onto(s, leave, clipped.x1, clipped.y1);
  return clipped;
}

}  // namespace gudgeon
