# The README as installed: the same text without its screenshots, which are not installed,
# so that no image link in /usr/share/doc points at nothing.
#   cmake -DREADME=<source README.md> -DOUTPUT=<installed copy> -P readme_for_install.cmake
file(READ "${README}" text)
# A line that is only an image, with the blank line after it.
string(REGEX REPLACE "\n!\\[[^\n]*\\]\\([^\n]*\\)\n\n?" "\n" text "${text}")
if(text MATCHES "!\\[")
  message(FATAL_ERROR "${README} has an image inside a paragraph: leave it out of the "
                      "installed copy by hand, or put it on a line of its own")
endif()
file(WRITE "${OUTPUT}" "${text}")
