# gudgeon_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable per module, discovered test by test so ctest -j spreads them.
include(GoogleTest)
function(gudgeon_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} gudgeon_options GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    GUDGEON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GUDGEON_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
