// The console font file as the build embedded it: the decompressed PSF bytes of the font
// named by GUDGEON_CONSOLE_FONT, generated into the build tree by cmake/font_embed.cmake.
#pragma once

#include <cstdint>
#include <span>

namespace gudgeon {

std::span<const std::uint8_t> embedded_font_psf();

}  // namespace gudgeon
