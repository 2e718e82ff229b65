# The gudgeon-pin kinematics hold some intermediates in the x87 80-bit extended format,
# which is what long double is on x86 and x86-64 with GCC and Clang. Elsewhere long double
# is wider (IEEE quad) or plain double; the build goes on with a warning and the tests that
# pin down the last bit of an x87 result are skipped.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
  #include <cfloat>
  static_assert(LDBL_MANT_DIG == 64, \"long double is not x87 extended\");
  int main() { return 0; }" GUDGEON_HAVE_X87_EXTENDED)
if(NOT GUDGEON_HAVE_X87_EXTENDED)
  message(WARNING "long double is not the x87 80-bit format on this platform: extended "
                  "intermediates use long double as it is, and results may differ in the last bit "
                  "(the report's Z at 0 degrees may print 0.000 instead of -0.000).")
endif()
