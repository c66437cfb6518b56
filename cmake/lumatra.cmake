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

# Stops the configure when a .cpp file under src/, engine/ or tests/ belongs to no target: a file in a
# folder that no source list names would otherwise be left out of the build or the tests without a word.
function(lumatra_check_every_source_built)
  set(built)
  set(pending ${CMAKE_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      get_target_property(target_dir ${target} SOURCE_DIR)
      foreach(source ${sources})
        if(source MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE full)
        list(APPEND built ${full})
      endforeach()
    endforeach()
  endwhile()
  file(GLOB_RECURSE present CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.cpp
       ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(missing)
  foreach(file ${present})
    if(NOT file IN_LIST built)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
      list(APPEND missing ${relative})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " listed)
    message(FATAL_ERROR "These sources are in no target; add their folder to a source list:\n  ${listed}")
  endif()
endfunction()
