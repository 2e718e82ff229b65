# The gudgeon-pin kinematics hold some intermediates in the x87 80-bit extended format.
# Where long double is that format (x86 and x86-64 with GCC and Clang) the hardware computes
# them; everywhere else, or when GUDGEON_SOFTWARE_EXTENDED asks for it, integer arithmetic
# in kinematics/extended does, with the same bits.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <cfloat>
  static_assert(LDBL_MANT_DIG == 64, \"long double is not x87 extended\");
  int main() { return 0; }" GUDGEON_HAVE_X87_EXTENDED)
option(GUDGEON_SOFTWARE_EXTENDED
  "Compute the x87 extended intermediates in software even where long double is that format" OFF)
if(GUDGEON_SOFTWARE_EXTENDED OR NOT GUDGEON_HAVE_X87_EXTENDED)
  set(GUDGEON_EXTENDED_IN_SOFTWARE 1)
  set(GUDGEON_EXTENDED_ARITHMETIC "software")
else()
  set(GUDGEON_EXTENDED_IN_SOFTWARE 0)
  set(GUDGEON_EXTENDED_ARITHMETIC "x87 hardware")
endif()
message(STATUS "Extended intermediates: ${GUDGEON_EXTENDED_ARITHMETIC}")
