// Ellipses and arcs in a bounding box. The midpoint walk runs over one quadrant in doubled
// coordinates, so boxes of odd and even size share it: the true centre of a box with an
// even number of pixels across lies between two pixel columns.
#include "platform/vga/vga.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace gudgeon {
namespace {

// Squared extents of a 16-bit box multiply to beyond 64 bits.
__extension__ typedef __int128 wide_int;

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool degenerate() const { return width() == 0 || height() == 0; }
};

Box ordered_box(int x1, int y1, int x2, int y2) {
  return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Calls visit(dx, dy) once per step from the top of the quadrant (0, height / 2) to its
// side (width / 2, 0); dx and dy count pixels away from the centre pixels. Every dy from
// height / 2 down to 0 is visited.
template <typename Visit>
void walk_quadrant(int width, int height, Visit visit) {
  const int last_dx = width / 2;
  const int odd_x = width & 1;
  const int odd_y = height & 1;
  const wide_int w2 = static_cast<wide_int>(width) * width;
  const wide_int h2 = static_cast<wide_int>(height) * height;
  // Doubled offsets from the true centre: the ellipse is X^2 h^2 + Y^2 w^2 = w^2 h^2.
  const auto outside = [&](wide_int x, wide_int y) { return x * x * h2 + y * y * w2 - w2 * h2; };
  int dx = 0;
  int dy = height / 2;
  for (;;) {
    visit(dx, dy);
    if (dx == last_dx && dy == 0)
      return;
    const wide_int x = 2 * dx + odd_x;
    const wide_int y = 2 * dy + odd_y;
    const bool flat = dy == 0 || (dx < last_dx && h2 * x < w2 * y);  // slope below 1
    if (flat) {
      ++dx;
      if (dy > 0 && outside(x + 2, y - 1) > 0)
        --dy;
    } else {
      --dy;
      if (dx < last_dx && outside(x + 1, y - 2) < 0)
        ++dx;
    }
  }
}

// Calls point(x, y, step) for every border pixel; the four mirror images of a quadrant
// step share its step number. A degenerate box is walked as its line.
template <typename Point>
void walk_border(const Box& box, Point point) {
  if (box.degenerate()) {
    int step = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
      for (int x = box.left; x <= box.right; ++x)
        point(x, y, step++);
    }
    return;
  }
  const int centre_left = box.left + box.width() / 2;
  const int centre_right = box.right - box.width() / 2;
  const int centre_top = box.top + box.height() / 2;
  const int centre_bottom = box.bottom - box.height() / 2;
  int step = 0;
  walk_quadrant(box.width(), box.height(), [&](int dx, int dy) {
    point(centre_right + dx, centre_top - dy, step);
    point(centre_left - dx, centre_top - dy, step);
    point(centre_left - dx, centre_bottom + dy, step);
    point(centre_right + dx, centre_bottom + dy, step);
    ++step;
  });
}

// Counter-clockwise turn from angle `from` to angle `to`, in [0, 2 pi).
double turn(double from, double to) {
  constexpr double full_turn = 2.0 * std::numbers::pi;
  double t = std::fmod(to - from, full_turn);
  if (t < 0.0)
    t += full_turn;
  return t;
}

}  // namespace

void Vga::ellipse(Control control, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                  std::int16_t y2) {
  const Box box = ordered_box(x1, y1, x2, y2);
  const std::uint8_t value = drawing_value();
  if (control == Control::border) {
    if (box.degenerate()) {
      raster_line(box.left, box.top, box.right, box.bottom);
      return;
    }
    walk_border(box, [&](int x, int y, int step) {
      if (line_style_ >> (15 - step % 16) & 1)
        plot(x, y, value);
    });
  } else if (control == Control::fill) {
    if (box.degenerate()) {
      rectangle(Control::fill, x1, y1, x2, y2);
      return;
    }
    std::vector<int> widest(static_cast<std::size_t>(box.height() / 2 + 1), 0);
    walk_quadrant(box.width(), box.height(), [&](int dx, int dy) {
      int& w = widest[static_cast<std::size_t>(dy)];
      w = std::max(w, dx);
    });
    const int centre_left = box.left + box.width() / 2;
    const int centre_right = box.right - box.width() / 2;
    const int centre_top = box.top + box.height() / 2;
    const int centre_bottom = box.bottom - box.height() / 2;
    for (std::size_t dy = 0; dy < widest.size(); ++dy) {
      const int d = static_cast<int>(dy);
      fill_span(centre_top - d, centre_left - widest[dy], centre_right + widest[dy], value);
      fill_span(centre_bottom + d, centre_left - widest[dy], centre_right + widest[dy], value);
    }
  }
}

void Vga::ellipse_w(Control control, double x1, double y1, double x2, double y2) {
  const std::optional<PixelPoint> a = view_point(x1, y1);
  const std::optional<PixelPoint> b = view_point(x2, y2);
  if (a && b)
    ellipse(control, a->x, a->y, b->x, b->y);
}

void Vga::arc(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t x3,
              std::int16_t y3, std::int16_t x4, std::int16_t y4) {
  const Box box = ordered_box(x1, y1, x2, y2);
  // Doubled coordinates about the true centre, y up so that angles turn as seen on screen.
  const long long centre_x = box.left + box.right;
  const long long centre_y = box.top + box.bottom;
  const long long start_x = 2LL * x3 - centre_x;
  const long long start_y = centre_y - 2LL * y3;
  const long long end_x = 2LL * x4 - centre_x;
  const long long end_y = centre_y - 2LL * y4;
  const bool start_is_centre = start_x == 0 && start_y == 0;
  const bool end_is_centre = end_x == 0 && end_y == 0;
  const bool same_ray =
      (start_is_centre && end_is_centre) ||
      (start_x * end_y - start_y * end_x == 0 && start_x * end_x + start_y * end_y > 0);
  const double start_angle = std::atan2(static_cast<double>(start_y), static_cast<double>(start_x));
  const double sweep =
      turn(start_angle, std::atan2(static_cast<double>(end_y), static_cast<double>(end_x)));
  const std::uint8_t value = drawing_value();
  walk_border(box, [&](int x, int y, int /*step*/) {
    const double angle = std::atan2(static_cast<double>(centre_y - 2LL * y),
                                    static_cast<double>(2LL * x - centre_x));
    if (same_ray || turn(start_angle, angle) <= sweep)
      plot(x, y, value);
  });
}

void Vga::arc_w(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4) {
  const std::optional<PixelPoint> a = view_point(x1, y1);
  const std::optional<PixelPoint> b = view_point(x2, y2);
  const std::optional<PixelPoint> start = view_point(x3, y3);
  const std::optional<PixelPoint> end = view_point(x4, y4);
  if (a && b && start && end)
    arc(a->x, a->y, b->x, b->y, start->x, start->y, end->x, end->y);
}

}  // namespace gudgeon
