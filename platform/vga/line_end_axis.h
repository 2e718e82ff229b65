// Line ends along one axis of the adapter's world window, for callers that map many points:
// where a world line ending at a value puts that end (a pixel, cut to the 16-bit range, or
// not drawn), exactly as the window's mapping rounds it, without a division for most
// values. Vga::line_end_map makes them; the results are line_end_w's, value for value.
#pragma once

#include <cmath>
#include <cstdint>

namespace gudgeon {

// How a world line ending at a point treats that end: rounded to a pixel as it is, cut to
// the 16-bit range, or (NaN) not drawn at all. A solid line whose end is exact always sets
// that end's pixel.
enum class LineEnd { exact, clipped, not_drawn };

struct AxisEnd {
  LineEnd end = LineEnd::not_drawn;
  std::int16_t pixel = 0;
};

// One axis of the world window: the pixel-space value (v - origin) * cells / extent, or
// (origin - v) * cells / extent, evaluated in that order as the window's mapping does.
// Only the last step, the division, is taken as a multiplication by the reciprocal where
// that cannot move the rounded pixel: the two quotients differ by a few units in the last
// place (under 2^-36 below 2^15), so a product that far from a half rounds as the exact
// quotient does. Every other value is divided.
class LineEndAxis {
 public:
  enum class Direction { forward, reversed };
  LineEndAxis(double origin, double extent, double cells, Direction direction)
      : origin_(origin),
        extent_(extent),
        cells_(cells),
        step_(extent / cells),
        reciprocal_(1.0 / extent),
        // A subnormal or infinite reciprocal has lost the precision the bound needs.
        reciprocal_usable_(std::isnormal(reciprocal_)),
        direction_(direction) {}

  // Unrounded, as world lines and the view's pixels take it.
  [[nodiscard]] double pixel_space(double v) const { return scaled(v) / extent_; }

  [[nodiscard]] AxisEnd end(double v) const {
    const double scaled = this->scaled(v);
    if (reciprocal_usable_) {
      const double near = scaled * reciprocal_;
      if (std::fabs(near) < 32767.0) {  // false for NaN
        const auto whole = static_cast<int>(near);
        const double fraction = near - whole;
        if (std::fabs(std::fabs(fraction) - 0.5) > 0x1p-30)
          return AxisEnd{LineEnd::exact,
                         static_cast<std::int16_t>(whole + (fraction > 0.5) - (fraction < -0.5))};
      }
    }
    return exact_end(scaled / extent_);  // pixel_space(v)
  }

  // World values that all map to `pixel` exactly, low to high; empty (low > high) where no
  // such span is found. Its ends are taken a millionth of a pixel inside the pixel's edges
  // and put through the division: the mapping never decreases (or, reversed, never
  // increases) with the value, so what lies between two ends on the pixel is on it too.
  struct Span {
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
  };
  [[nodiscard]] Span exact_span(std::int16_t pixel) const {
    constexpr double inset = 1e-6;
    const double before = (pixel - 0.5 + inset) * step_;
    const double after = (pixel + 0.5 - inset) * step_;
    const double low = direction_ == Direction::reversed ? origin_ - after : origin_ + before;
    const double high = direction_ == Direction::reversed ? origin_ - before : origin_ + after;
    const auto on_pixel = [&](double v) {
      const AxisEnd end = exact_end(pixel_space(v));
      return end.end == LineEnd::exact && end.pixel == pixel;
    };
    if (!(low <= high) || !on_pixel(low) || !on_pixel(high))
      return Span{};
    return Span{low, high};
  }

 private:
  [[nodiscard]] double scaled(double v) const {
    return (direction_ == Direction::reversed ? origin_ - v : v - origin_) * cells_;
  }
  [[nodiscard]] static AxisEnd exact_end(double value) {
    if (std::isnan(value))
      return AxisEnd{};
    if (!(value > -32768.5 && value < 32767.5))
      return AxisEnd{LineEnd::clipped, 0};
    // Halves away from zero, without a library call; the fraction is exact, the truncated
    // value sharing the value's leading bits.
    const auto whole = static_cast<int>(value);
    const double fraction = value - whole;
    return AxisEnd{LineEnd::exact,
                   static_cast<std::int16_t>(whole + (fraction >= 0.5) - (fraction <= -0.5))};
  }
  double origin_;
  double extent_;
  double cells_;
  double step_;  // world length of a pixel
  double reciprocal_;
  bool reciprocal_usable_;
  Direction direction_;
};

// An axis's ends for a run of nearby values, such as a curve's: the span of the last exact
// pixel is kept, and a value inside it costs two comparisons.
class LineEndRun {
 public:
  explicit LineEndRun(const LineEndAxis& axis) : axis_(axis) {}
  [[nodiscard]] AxisEnd end(double v) {
    if (v >= span_.low && v <= span_.high)  // false for NaN and for the empty span
      return AxisEnd{LineEnd::exact, pixel_};
    const AxisEnd found = axis_.end(v);
    if (found.end == LineEnd::exact) {
      span_ = axis_.exact_span(found.pixel);
      pixel_ = found.pixel;
    }
    return found;
  }

 private:
  LineEndAxis axis_;
  LineEndAxis::Span span_;
  std::int16_t pixel_ = 0;
};

}  // namespace gudgeon
