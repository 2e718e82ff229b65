// A palette PNG encoder that needs no library: the rows go into deflate's stored blocks,
// uncompressed, so the file is about as large as the packed pixels but valid for every
// decoder. For builds without libpng (the web edition); the image is already checked.
#pragma once

#include <cstdint>
#include <span>

#include "platform/png/png.h"

namespace gudgeon {

// Pixels at the smallest bit depth that holds the palette (4 bits for 16 colours), as
// libpng's writer would choose. False when `write` refused a piece.
[[nodiscard]] bool encode_stored_png(int width, int height, std::span<const std::uint8_t> indices,
                                     std::span<const Rgb8> palette, const PngByteWriter& write);

}  // namespace gudgeon
