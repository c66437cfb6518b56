# Small helpers shared by every folder's list file.

# Collects the .cpp files directly inside each given folder (relative to the source root).
function(lumatra_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  list(SORT result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Adds a GoogleTest program from the given test folders, when they hold any sources.
function(lumatra_test_program name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  lumatra_sources(srcs ${T_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lumatra_test_support GTest::gtest GTest::gtest_main GTest::gmock)
  # The test environment goes on the command line through `cmake -E env`: gtest_discover_tests splits an
  # ENVIRONMENT property of several variables into separate properties, so only the first was set.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;LUMATRA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan_fontconfig.supp")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Row pixel functions are written as plain loops over float rows; GCC at -O2 vectorises only loops that
# need no runtime checks, so the sources that hold them are built at -O3 in optimised builds.
function(lumatra_vectorized_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
endfunction()
