# Writes the dependency graph of our own targets for scripts/check_layers.py:
# for each target its type, its source files, its include search path (as the
# compiler sees it, usage requirements included), every library it links and
# the ones it links PUBLIC; and the bands of folders in their order (TAV_BANDS,
# top CMakeLists.txt). JUCE (tav_juce) is the platform, not a layer.

function(tav_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tav_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Quotes each element of a CMake list as a JSON string.
function(tav_json_list out)
  set(items)
  foreach(item IN LISTS ARGN)
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

function(tav_write_layer_graph out)
  tav_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(entries)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL "tav_juce" OR type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(raw_sources ${target} SOURCES)
    set(sources)
    foreach(source IN LISTS raw_sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
      list(APPEND sources ${source})
    endforeach()
    # A static library's PRIVATE dependencies reach its interface only as
    # $<LINK_ONLY:...>, for linking; what is left is what it links PUBLIC.
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT interface_links)
      set(interface_links)
    endif()
    list(FILTER interface_links EXCLUDE REGEX "^\\$<")
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      set(links)
    endif()
    list(FILTER links EXCLUDE REGEX "^\\$<")
    tav_json_list(sources_json ${sources})
    tav_json_list(links_json ${links})
    tav_json_list(public_json ${interface_links})
    set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    string(CONCAT entry
      "    {\n"
      "      \"name\": \"${target}\",\n"
      "      \"type\": \"${type}\",\n"
      "      \"sources\": ${sources_json},\n"
      "      \"include_dirs\": [\"$<JOIN:${includes},\",\">\"],\n"
      "      \"links\": ${links_json},\n"
      "      \"public_links\": ${public_json}\n"
      "    }")
    list(APPEND entries "${entry}")
  endforeach()
  list(JOIN entries ",\n" body)
  set(bands)
  foreach(band IN LISTS TAV_BANDS)
    tav_json_list(folders_json ${TAV_BAND_${band}})
    list(APPEND bands "    {\"name\": \"${band}\", \"folders\": ${folders_json}}")
  endforeach()
  list(JOIN bands ",\n" bands_body)
  file(GENERATE OUTPUT ${out} CONTENT
    "{\n  \"root\": \"${CMAKE_SOURCE_DIR}\",\n  \"generated\": \"${CMAKE_BINARY_DIR}\",\n  \"bands\": [\n${bands_body}\n  ],\n  \"targets\": [\n${body}\n  ]\n}\n")
endfunction()
