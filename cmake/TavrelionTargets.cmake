# Helpers that give every subsystem the same shape: one static library per
# folder under src/, one GoogleTest program per folder under tests/, one
# Google Benchmark program per subsystem under bench/.

# GCC 12 reports JUCE's ListenerList iterator bookkeeping as a dangling pointer
# in every file that notifies through one; the pattern is sound.
set(TAV_TEST_UNITY_BATCH 8 CACHE STRING "How many test files compile as one unit (0: all of a program, 1: each alone)")
set(TAV_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter -Wno-dangling-pointer)
if(TAV_WARNINGS_AS_ERRORS)
  list(APPEND TAV_WARNING_FLAGS -Werror)
endif()

# tav_require_libraries(<target> <libs>...)
# Every name in a dependency list must be a library defined by then: the
# subsystems are added in the order of TAV_SUBSYSTEMS (top CMakeLists.txt), so
# a misspelt name and a library of a later layer both stop the configure.
function(tav_require_libraries target)
  foreach(dep IN LISTS ARGN)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR
        "${target} names '${dep}' as a dependency, but no library of that name is "
        "defined before it. Libraries link only those of earlier layers, in the "
        "order of TAV_SUBSYSTEMS in the top CMakeLists.txt.")
    endif()
  endforeach()
endfunction()

# tav_add_subsystem(<name> [PUBLIC <libs>...] [PRIVATE <libs>...]
#                   [EXCLUDE_SUBDIRS <dirs>...] [HEADERS <headers>...])
# Builds every source below src/<name>/ into the static library tav_<name>,
# except those below the EXCLUDE_SUBDIRS, which are libraries of their own.
# PUBLIC names what the library's headers include, PRIVATE what only its
# sources do (scripts/check_layers.py holds both to that). HEADERS adds
# headers of the library that live outside its folder.
# Headers are included as "<name>/Header.h" from the src/ folder.
function(tav_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE_SUBDIRS;HEADERS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tav_add_subsystem(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS ARG_EXCLUDE_SUBDIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    list(FILTER headers EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  tav_require_libraries(tav_${name} ${ARG_PUBLIC} ${ARG_PRIVATE})
  add_library(tav_${name} STATIC ${sources} ${headers} ${ARG_HEADERS})
  target_include_directories(tav_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tav_${name} PRIVATE ${TAV_WARNING_FLAGS})
  target_link_libraries(tav_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# tav_add_tests(<name> [DEPS <libs>...] [DISPLAY] [EXCLUDE_SUBDIRS <dirs>...])
# Builds every source below tests/<name>/ into tav_<name>_tests and registers
# it with CTest. DISPLAY marks tests that need an X display (run under Xvfb).
# EXCLUDE_SUBDIRS hold programs of their own that the tests start, or the
# tests of a library of their own.
function(tav_add_tests name)
  cmake_parse_arguments(ARG "DISPLAY" "" "DEPS;EXCLUDE_SUBDIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE_SUBDIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  tav_require_libraries(tav_${name}_tests ${ARG_DEPS})
  add_executable(tav_${name}_tests ${sources})
  # Each test file pulls in much of JUCE and GoogleTest and spends most of its
  # time instantiating their templates; compiling a few files as one unit
  # does that work once per batch instead of once per file.
  set_target_properties(tav_${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAV_TEST_UNITY_BATCH})
  target_include_directories(tav_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # A fixture in a file's anonymous namespace is sound on its own; GCC warns
  # about it only because the batch includes the file into another.
  target_compile_options(tav_${name}_tests PRIVATE ${TAV_WARNING_FLAGS} -Wno-subobject-linkage)
  target_compile_definitions(tav_${name}_tests PRIVATE
    TAV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_link_libraries(tav_${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  set(properties LABELS ${name})
  if(TAV_TEST_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${TAV_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(tav_${name}_tests DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()

# tav_add_bench(<name> [DEPS <libs>...])
function(tav_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  tav_require_libraries(tav_${name}_bench ${ARG_DEPS})
  add_executable(tav_${name}_bench ${sources})
  target_compile_options(tav_${name}_bench PRIVATE ${TAV_WARNING_FLAGS})
  target_link_libraries(tav_${name}_bench PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
