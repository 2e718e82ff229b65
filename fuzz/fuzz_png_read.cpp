// The PNG reader over any file: besides memory and undefined-behaviour faults (a header may
// claim any size), a file read is an image of its claimed size, and an indexed one that the
// reader accepts the writer encodes again and the reader gives back equal. Each input is
// read as it is and with its chunks' checksums made right, so mutations reach the decoder.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/png/png.h"

namespace {

// The reader takes a path: a file in memory, rewritten for each input, under the name
// /proc/self/fd/N.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("gudgeon-fuzz-png", MFD_CLOEXEC)) {
    gudgeon::fuzz::require(fd_ >= 0, "a memory file");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void hold(std::span<const std::uint8_t> bytes) const {
    gudgeon::fuzz::require(ftruncate(fd_, 0) == 0, "the memory file empties");
    gudgeon::fuzz::require(bytes.empty() || pwrite(fd_, bytes.data(), bytes.size(), 0) ==
                                                static_cast<ssize_t>(bytes.size()),
                           "the memory file is written");
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_;
  std::filesystem::path path_;
};

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The input with every whole chunk's CRC made right, so that mutations reach the decoder
// instead of stopping at the first checksum.
std::vector<std::uint8_t> with_checksums(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> fixed(bytes.begin(), bytes.end());
  for (std::size_t at = 8; at + 12 <= fixed.size();) {
    const std::uint32_t length = static_cast<std::uint32_t>(fixed[at]) << 24 |
                                 static_cast<std::uint32_t>(fixed[at + 1]) << 16 |
                                 static_cast<std::uint32_t>(fixed[at + 2]) << 8 | fixed[at + 3];
    if (length > fixed.size() - at - 12)
      break;
    const std::uint32_t crc = crc32(fixed.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i)
      fixed[at + 8 + length + static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return fixed;
}

}  // namespace

// Each input is read as it is, and again with its checksums made right.
void check(const MemoryFile& file, std::span<const std::uint8_t> bytes);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const MemoryFile file;
  const std::span<const std::uint8_t> bytes(data, size);
  check(file, bytes);
  const std::vector<std::uint8_t> fixed = with_checksums(bytes);
  if (!std::equal(fixed.begin(), fixed.end(), bytes.begin()))
    check(file, fixed);
  return 0;
}

void check(const MemoryFile& file, std::span<const std::uint8_t> bytes) {
  using namespace gudgeon;
  using fuzz::require;
  file.hold(bytes);
  const PngRead read = read_png(file.path());
  if (read.status != PngStatus::ok) {
    require(read.status == PngStatus::not_png || read.status == PngStatus::read_failed,
            "a damaged file is not_png or read_failed");
    return;
  }
  const PngImage& image = read.image;
  require(image.width > 0 && image.height > 0, "an image has pixels");
  const auto pixels =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  if (image.kind == PngKind::rgb) {
    require(image.rgb.size() == pixels && image.indices.empty(), "one colour a pixel");
    return;
  }
  require(image.indices.size() == pixels, "one index a pixel");
  require(!image.palette.empty() && image.palette.size() <= 256, "a palette of 1 to 256");
  for (const std::uint8_t index : image.indices)
    require(index < image.palette.size(), "every index names a palette entry");

  std::vector<std::uint8_t> encoded;
  const PngStatus status =
      encode_indexed_png(image.width, image.height, image.indices, image.palette,
                         [&encoded](std::span<const std::uint8_t> piece) {
                           encoded.insert(encoded.end(), piece.begin(), piece.end());
                           return true;
                         });
  require(status == PngStatus::ok, "what was read encodes again");
  file.hold(encoded);
  const PngRead again = read_png(file.path());
  require(again.status == PngStatus::ok, "the encoding reads back");
  require(again.image.kind == PngKind::indexed && again.image.width == image.width &&
              again.image.height == image.height && again.image.indices == image.indices &&
              again.image.palette == image.palette,
          "the encoding reads back as the image read");
}
