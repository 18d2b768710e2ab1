# Helpers that give every subsystem the same shape: one static library per
# folder under src/, one GoogleTest program per folder under tests/, one
# Google Benchmark program per subsystem under bench/.

# GCC 12 reports JUCE's ListenerList iterator bookkeeping as a dangling pointer
# in every file that notifies through one; the pattern is sound.
set(TAV_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter -Wno-dangling-pointer)
if(TAV_WARNINGS_AS_ERRORS)
  list(APPEND TAV_WARNING_FLAGS -Werror)
endif()

# tav_existing_deps(<out> <libs>...)
# A subsystem whose folder holds no sources yet has no library; those who
# will need it link what exists of it so far.
function(tav_existing_deps out)
  set(deps)
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep} OR NOT dep MATCHES "^tav_")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  set(${out} ${deps} PARENT_SCOPE)
endfunction()

# tav_add_subsystem(<name> [DEPS <libs>...] [EXCLUDE_SUBDIRS <dirs>...])
# Builds every source below src/<name>/ into the static library tav_<name>,
# except those below the EXCLUDE_SUBDIRS, which are libraries of their own.
# Headers are included as "<name>/Header.h" from the src/ folder.
function(tav_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE_SUBDIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(dir IN LISTS ARG_EXCLUDE_SUBDIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
    list(FILTER headers EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  tav_existing_deps(deps ${ARG_DEPS})
  add_library(tav_${name} STATIC ${sources} ${headers})
  target_include_directories(tav_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tav_${name} PRIVATE ${TAV_WARNING_FLAGS})
  target_link_libraries(tav_${name} PUBLIC ${deps} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tav_add_tests(<name> [DEPS <libs>...] [DISPLAY])
# Builds every source below tests/<name>/ into tav_<name>_tests and registers
# it with CTest. DISPLAY marks tests that need an X display (run under Xvfb).
function(tav_add_tests name)
  cmake_parse_arguments(ARG "DISPLAY" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tav_${name}_tests ${sources})
  target_include_directories(tav_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(tav_${name}_tests PRIVATE ${TAV_WARNING_FLAGS})
  target_compile_definitions(tav_${name}_tests PRIVATE
    TAV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  tav_existing_deps(deps ${ARG_DEPS})
  target_link_libraries(tav_${name}_tests PRIVATE ${deps} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(tav_${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${name})
endfunction()

# tav_add_bench(<name> [DEPS <libs>...])
function(tav_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(tav_${name}_bench ${sources})
  target_compile_options(tav_${name}_bench PRIVATE ${TAV_WARNING_FLAGS})
  tav_existing_deps(deps ${ARG_DEPS})
  target_link_libraries(tav_${name}_bench PRIVATE ${deps} benchmark::benchmark benchmark::benchmark_main)
endfunction()
