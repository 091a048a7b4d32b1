# Layers the build enforces.
#
# korvane_layer(TARGET [DIRECTORY dir] [PRIVATE_HEADERS name...] [LINKS t...])
#
# A layer is one folder (DIRECTORY, by default the folder of the calling
# CMakeLists.txt): every .hpp and .cpp in it, and nothing else. Its sources
# are compiled once, into the object library TARGET_objects, from which the
# static library TARGET and the link check below are both made, so that a
# compiler error is printed once.
#
# Its include root holds links to its public headers alone, as
# "<folder>/<name>.hpp": a file sees the headers of its own layer and of the
# layers it links, and an include of any other layer's header does not
# compile. The headers named in PRIVATE_HEADERS are linked into a second
# root that only the layer's own sources see. Both roots are directories of
# links to the headers in src/, made when the build is configured.
#
# korvane_link_check(TARGET)
#
# The layer's objects once more as a shared library, TARGET_link_check,
# linked only to the link checks of the layers it links and to the other
# libraries it links, with no symbol left undefined: a call into a library
# the layer does not link (curses from the kit or the viewer) fails the build.
#
# korvane_layer_copy(TARGET SUFFIX TYPE)
#
# The layer compiled again as TARGET<SUFFIX>, a STATIC or SHARED library, for
# flags of its own (the fuzz targets' instrumentation), linked to the same
# copies of the layers it links and to the same other libraries.
#
# SPDX-License-Identifier: MIT

function(korvane_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DIRECTORY" "PRIVATE_HEADERS;LINKS")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(folder ${arg_DIRECTORY} NAME)
  file(GLOB headers CONFIGURE_DEPENDS ${arg_DIRECTORY}/*.hpp)
  file(GLOB sources CONFIGURE_DEPENDS ${arg_DIRECTORY}/*.cpp)
  foreach(name IN LISTS arg_PRIVATE_HEADERS)
    if(NOT EXISTS ${arg_DIRECTORY}/${name})
      message(FATAL_ERROR "${target}: no private header ${name} in ${arg_DIRECTORY}")
    endif()
  endforeach()

  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(private_root ${CMAKE_BINARY_DIR}/include/${target}-private)
  file(REMOVE_RECURSE ${root} ${private_root})
  file(MAKE_DIRECTORY ${root}/${folder} ${private_root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    if(name IN_LIST arg_PRIVATE_HEADERS)
      file(CREATE_LINK ${header} ${private_root}/${folder}/${name} SYMBOLIC)
    else()
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endif()
  endforeach()

  # Position-independent, as the link check is a shared library; without
  # semantic interposition the program's calls inside a layer are optimised
  # as they are in code built for the program alone.
  add_library(${target}_objects OBJECT ${sources} ${headers})
  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target}_objects PRIVATE -fno-semantic-interposition)
  target_include_directories(${target}_objects PUBLIC ${root} PRIVATE ${private_root})
  target_link_libraries(${target}_objects PUBLIC ${arg_LINKS})

  add_library(${target} STATIC $<TARGET_OBJECTS:${target}_objects>)
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  set_target_properties(${target} PROPERTIES
    KORVANE_LAYER_ROOT ${root}
    KORVANE_LAYER_PRIVATE_ROOT ${private_root}
    KORVANE_LAYER_SOURCES "${sources}"
    KORVANE_LAYER_LINKS "${arg_LINKS}")
endfunction()

# Whether ${target} was made by korvane_layer.
function(korvane_is_layer target out)
  set(result OFF)
  if(TARGET ${target})
    get_target_property(root ${target} KORVANE_LAYER_ROOT)
    if(root)
      set(result ON)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(korvane_no_undefined target)
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  # clang links its sanitizers' run-time into programs only, unless told
  # to link the shared one; GCC links the shared one anyway.
  if(KORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${target} PRIVATE -shared-libsan)
  endif()
endfunction()

function(korvane_link_check target)
  if(TARGET ${target}_link_check)
    return()
  endif()
  get_target_property(root ${target} KORVANE_LAYER_ROOT)
  get_target_property(links ${target} KORVANE_LAYER_LINKS)
  set(checked_links)
  foreach(link IN LISTS links)
    korvane_is_layer(${link} is_layer)
    if(is_layer)
      korvane_link_check(${link})
      list(APPEND checked_links ${link}_link_check)
    else()
      list(APPEND checked_links ${link})
    endif()
  endforeach()
  add_library(${target}_link_check SHARED $<TARGET_OBJECTS:${target}_objects>)
  target_include_directories(${target}_link_check PUBLIC ${root})
  target_link_libraries(${target}_link_check PUBLIC ${checked_links})
  korvane_no_undefined(${target}_link_check)
endfunction()

function(korvane_layer_copy target suffix type)
  if(TARGET ${target}${suffix})
    return()
  endif()
  get_target_property(root ${target} KORVANE_LAYER_ROOT)
  get_target_property(private_root ${target} KORVANE_LAYER_PRIVATE_ROOT)
  get_target_property(sources ${target} KORVANE_LAYER_SOURCES)
  get_target_property(links ${target} KORVANE_LAYER_LINKS)
  set(copied_links)
  foreach(link IN LISTS links)
    korvane_is_layer(${link} is_layer)
    if(is_layer)
      korvane_layer_copy(${link} ${suffix} ${type})
      list(APPEND copied_links ${link}${suffix})
    else()
      list(APPEND copied_links ${link})
    endif()
  endforeach()
  add_library(${target}${suffix} ${type} ${sources})
  target_include_directories(${target}${suffix} PUBLIC ${root} PRIVATE ${private_root})
  target_link_libraries(${target}${suffix} PUBLIC ${copied_links})
  if(type STREQUAL "SHARED")
    korvane_no_undefined(${target}${suffix})
  endif()
endfunction()
