# gudgeon_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per module, discovered test by test so ctest -j spreads them,
# each labelled `unit`. Parameterised cases keep the names their generators give: the printed
# parameter would put heap bytes and hundreds of characters into the test's name.
include(GoogleTest)
function(gudgeon_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} gudgeon_options GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GUDGEON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GUDGEON_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300 LABELS unit)
endfunction()

# gudgeon_label_tests(<labels...>): gives every test added in the calling directory these
# labels, and makes exit code 77 a skip (a tool the test needs is missing). Called through
# cmake_language(DEFER) at the top of a directory, so tests added anywhere in it are covered.
function(gudgeon_label_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY LABELS ${ARGN})
    set_property(TEST ${tests} PROPERTY SKIP_RETURN_CODE 77)
  endif()
endfunction()
