# JUCE is compiled exactly once, into one position-independent static library
# (tav_juce) that every target links. The distribution's JUCE tree carries no
# codecs, so the system zlib, libpng, libjpeg, FLAC and Ogg Vorbis are linked.

find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAV_SYSLIBS REQUIRED IMPORTED_TARGET
  zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg
  alsa freetype2 x11 xinerama xext gl)

add_library(tav_juce STATIC)
set_target_properties(tav_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(tav_juce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
  juce::juce_audio_processors juce::juce_audio_utils juce::juce_opengl
  juce::juce_cryptography)

set(TAV_VST2_SHIM_DIR ${CMAKE_SOURCE_DIR}/src/platform/vst2)

target_compile_definitions(tav_juce PRIVATE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_INCLUDE_PNGLIB_CODE=0
  JUCE_INCLUDE_JPEGLIB_CODE=0
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_JACK_CLIENT_NAME="Tavrelion"
  JUCE_PLUGINHOST_VST=1
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Our shim comes ahead of the system headers so that JUCE's VST host lays out
# what it exchanges with a plug-in (effect, events, time info, pin properties,
# speaker arrangements) as real plug-ins do.
target_include_directories(tav_juce PRIVATE ${TAV_VST2_SHIM_DIR})

target_link_libraries(tav_juce PUBLIC PkgConfig::TAV_SYSLIBS ${CMAKE_DL_LIBS} pthread rt)
target_compile_options(tav_juce PRIVATE -w)

# Consumers see the same module headers and settings as the library was built
# with, but none of the module sources.
target_include_directories(tav_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:tav_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tav_juce INTERFACE
  $<TARGET_PROPERTY:tav_juce,COMPILE_DEFINITIONS>)

# Under the sanitizers an out-of-bounds index inside JUCE goes through the handler
# that reads tests/sanitizers/ubsan.supp (a non-recoverable check stops before
# looking); every report not suppressed there still stops the test, since the
# asan test preset halts on the first error.
if(TAV_SANITIZE_ADDRESS)
  target_compile_options(tav_juce PRIVATE -fsanitize-recover=bounds)
endif()
