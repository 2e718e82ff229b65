// Pixel-space arithmetic of the adapter's world forms: rounding a double to a 16-bit pixel
// coordinate and cutting a segment to the 16-bit range. Defined for every double: nothing
// out of range is ever cast to an integer.
#pragma once

#include <cstdint>
#include <optional>

namespace gudgeon {

inline constexpr double pixel_range_lowest = -32768.0;
inline constexpr double pixel_range_highest = 32767.0;

// Rounded to nearest (halves away from zero) and saturated; NaN gives the lowest value.
std::int16_t saturate_to_int16(double value);

// True when the value rounds to a 16-bit coordinate without saturating.
bool rounds_into_int16(double value);

struct PixelSegment {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
};

// The part of the segment inside the square of 16-bit coordinates, in the segment's own
// direction; nullopt when it misses the square or has a NaN end. Infinite ends count as
// very far away in their direction.
std::optional<PixelSegment> clip_to_int16_range(PixelSegment segment);

}  // namespace gudgeon
