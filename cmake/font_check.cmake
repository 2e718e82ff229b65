# gudgeon_check_console_font(<font.psf.gz> <gzip> <scratch.psf>): stops the configuration with
# a message that says what is wrong unless the file is a gzip-compressed PSF (version 1 or
# 2) with 8x16 glyphs and as many glyph bytes as its header promises, so that a wrong
# GUDGEON_CONSOLE_FONT never gets as far as the program. Also runs as a script:
#   cmake -DFONT=<file> -DGZIP=<gzip> -DPSF=<scratch> -P font_check.cmake
function(gudgeon_check_console_font font gzip psf)
  set(advice "Name a gzip-compressed 8x16 PSF console font with -DGUDGEON_CONSOLE_FONT=<file> "
             "(Debian's console-setup-linux has /usr/share/consolefonts/Lat15-VGA16.psf.gz).")
  if(NOT EXISTS "${font}" OR IS_DIRECTORY "${font}")
    message(FATAL_ERROR "Console font not found: ${font}\n" ${advice})
  endif()
  execute_process(COMMAND "${gzip}" -dc "${font}" OUTPUT_FILE "${psf}"
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    file(REMOVE "${psf}")
    string(STRIP "${error}" error)
    message(FATAL_ERROR "Console font ${font} is not gzip-compressed: ${error}\n" ${advice})
  endif()
  file(SIZE "${psf}" size)
  file(READ "${psf}" header LIMIT 32 HEX)
  file(REMOVE "${psf}")

  # u32(<offset>): the little-endian 32-bit number at that byte of the header.
  macro(u32 offset out)
    math(EXPR at "${offset} * 2")
    set(${out} "")
    foreach(byte 3 2 1 0)
      math(EXPR pos "${at} + ${byte} * 2")
      string(SUBSTRING "${header}" ${pos} 2 digits)
      string(APPEND ${out} "${digits}")
    endforeach()
    math(EXPR ${out} "0x${${out}}")
  endmacro()

  string(LENGTH "${header}" header_digits)
  if(header_digits GREATER_EQUAL 8 AND header MATCHES "^72b54a86")
    if(header_digits LESS 64)
      message(FATAL_ERROR "Console font ${font}: the PSF 2 header is cut short\n" ${advice})
    endif()
    u32(8 header_size)
    u32(16 glyph_count)
    u32(20 bytes_per_glyph)
    u32(24 height)
    u32(28 width)
  elseif(header_digits GREATER_EQUAL 8 AND header MATCHES "^3604")
    string(SUBSTRING "${header}" 4 2 mode)
    string(SUBSTRING "${header}" 6 2 height)
    math(EXPR height "0x${height}")
    math(EXPR glyph_count "256 + 256 * (0x${mode} & 1)")
    set(header_size 4)
    set(bytes_per_glyph ${height})
    set(width 8)
  else()
    message(FATAL_ERROR "Console font ${font} is not a PSF font (no PSF 1 or 2 magic)\n"
                        ${advice})
  endif()
  if(NOT width EQUAL 8 OR NOT height EQUAL 16 OR NOT bytes_per_glyph EQUAL 16)
    message(FATAL_ERROR "Console font ${font} has ${width}x${height} glyphs; "
                        "the adapter's text needs 8x16\n" ${advice})
  endif()
  math(EXPR needed "${header_size} + ${glyph_count} * ${bytes_per_glyph}")
  if(glyph_count LESS 1 OR size LESS needed)
    message(FATAL_ERROR "Console font ${font} is cut short: ${size} bytes, its header "
                        "promises ${needed}\n" ${advice})
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  gudgeon_check_console_font("${FONT}" "${GZIP}" "${PSF}")
endif()
