# cmake -DGZIP=<gzip> -DFONT=<font.psf.gz> -DPSF=<scratch.psf> -DOUTPUT=<file.cpp> -P font_embed.cmake
# Decompresses the console font and writes its bytes as the definition of
# gudgeon::embedded_font_psf().
foreach(var GZIP FONT PSF OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "font_embed.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(
  COMMAND "${GZIP}" -dc "${FONT}"
  OUTPUT_FILE "${PSF}"
  RESULT_VARIABLE gzip_result
  ERROR_VARIABLE gzip_error)
if(NOT gzip_result EQUAL 0)
  file(REMOVE "${PSF}")
  message(FATAL_ERROR "Cannot decompress the console font ${FONT}: ${gzip_error}")
endif()

file(READ "${PSF}" font_hex HEX)
string(LENGTH "${font_hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "The console font ${FONT} decompresses to nothing")
endif()
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," font_bytes "${font_hex}")
# Twelve bytes a line; CMake's regular expressions have no {n} repetition.
set(line_pattern "")
foreach(i RANGE 1 12)
  string(APPEND line_pattern "0x[0-9a-f][0-9a-f],")
endforeach()
string(REGEX REPLACE "(${line_pattern})" "\\1\n    " font_bytes "${font_bytes}")

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${FONT} (${byte_count} bytes); do not edit.
#include \"platform/font/embedded_font.h\"

namespace gudgeon {
namespace {

constexpr std::uint8_t font_bytes[${byte_count}] = {
    ${font_bytes}
};

}  // namespace

std::span<const std::uint8_t> embedded_font_psf() { return font_bytes; }

}  // namespace gudgeon
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
