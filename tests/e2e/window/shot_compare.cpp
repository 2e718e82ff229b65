// shot_compare: checks screenshots of the window against framebuffer PNGs of the simulator.
//   shot_compare match SHOT EXPECTED [DIFF]
//     SHOT shows EXPECTED (640x480) as the window lays it out: scaled by the largest whole
//     number that fits, centred, black around it. Every block of scale x scale screenshot
//     pixels has the colour of its framebuffer pixel, every pixel outside the image is
//     black. On a mismatch, DIFF (if given) receives a 640x480 map: matching pixels grey or
//     black, wrong ones red.
//   shot_compare changes BEFORE AFTER X0 Y0 X1 Y1
//     Two framebuffer PNGs differ inside the box (inclusive corners) and nowhere outside.
// Exit codes: 0 yes, 1 no (with the reason on stderr), 2 unreadable input or bad usage.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/png/png.h"

namespace {

using gudgeon::PngImage;
using gudgeon::Rgb8;

constexpr int width_px = 640;
constexpr int height_px = 480;

bool load(const char* path, PngImage& image) {
  gudgeon::PngRead read = gudgeon::read_png(path);
  if (read.status != gudgeon::PngStatus::ok) {
    std::cerr << "shot_compare: cannot read " << path << '\n';
    return false;
  }
  image = std::move(read.image);
  return true;
}

int match(const char* shot_path, const char* expected_path, const char* diff_path) {
  PngImage shot;
  PngImage expected;
  if (!load(shot_path, shot) || !load(expected_path, expected))
    return 2;
  if (expected.width != width_px || expected.height != height_px) {
    std::cerr << "shot_compare: " << expected_path << " is not a 640x480 framebuffer image\n";
    return 2;
  }
  const int scale = std::max(1, std::min(shot.width / width_px, shot.height / height_px));
  const int left = (shot.width - scale * width_px) / 2;
  const int top = (shot.height - scale * height_px) / 2;
  if (left < 0 || top < 0) {
    std::cerr << "shot_compare: the screenshot is " << shot.width << "x" << shot.height
              << ", smaller than 640x480\n";
    return 1;
  }
  int bar_pixels_lit = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool in_image =
          x >= left && x < left + scale * width_px && y >= top && y < top + scale * height_px;
      if (!in_image && shot.colour_at(x, y) != Rgb8{})
        ++bar_pixels_lit;
    }
  }
  std::vector<std::uint8_t> diff(width_px * height_px, 0);
  int wrong = 0;
  for (int y = 0; y < height_px; ++y) {
    for (int x = 0; x < width_px; ++x) {
      const Rgb8 want = expected.colour_at(x, y);
      bool same = true;
      for (int dy = 0; dy < scale && same; ++dy)
        for (int dx = 0; dx < scale && same; ++dx)
          same = shot.colour_at(left + x * scale + dx, top + y * scale + dy) == want;
      if (!same && wrong++ == 0)
        std::cerr << "shot_compare: first wrong framebuffer pixel " << x << "," << y << '\n';
      diff[static_cast<std::size_t>(y * width_px + x)] = !same ? 2 : (want == Rgb8{} ? 0 : 1);
    }
  }
  if (wrong == 0 && bar_pixels_lit == 0)
    return 0;
  std::cerr << "shot_compare: " << wrong << " framebuffer pixels differ at scale " << scale << ", "
            << bar_pixels_lit << " pixels around the image are not black\n";
  if (diff_path != nullptr) {
    const Rgb8 palette[] = {{0, 0, 0}, {96, 96, 96}, {255, 0, 0}};
    if (gudgeon::write_indexed_png(diff_path, width_px, height_px, diff, palette) !=
        gudgeon::PngStatus::ok)
      std::cerr << "shot_compare: cannot write " << diff_path << '\n';
  }
  return 1;
}

int changes(const char* before_path, const char* after_path, int x0, int y0, int x1, int y1) {
  PngImage before;
  PngImage after;
  if (!load(before_path, before) || !load(after_path, after))
    return 2;
  if (before.width != after.width || before.height != after.height)
    return 1;
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      if (before.colour_at(x, y) == after.colour_at(x, y))
        continue;
      const bool in_box = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      (in_box ? inside : outside) += 1;
    }
  }
  if (inside > 0 && outside == 0)
    return 0;
  std::cerr << "shot_compare: " << inside << " pixels changed inside the box, " << outside
            << " outside it\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "match" && (argc == 4 || argc == 5))
    return match(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  if (mode == "changes" && argc == 8) {
    return changes(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                   std::atoi(argv[7]));
  }
  std::cerr << "usage: shot_compare match SHOT EXPECTED [DIFF]\n"
               "       shot_compare changes BEFORE AFTER X0 Y0 X1 Y1\n";
  return 2;
}
