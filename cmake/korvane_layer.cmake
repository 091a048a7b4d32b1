# Layers the build enforces.
#
# korvane_layer(TARGET FOLDER folder HEADERS h... SOURCES s... [LINKS t...])
#
# A layer is a static library whose include root holds its own headers alone,
# as "<folder>/<name>.hpp": a file sees the headers of its own layer and of
# the layers it links, and an include of any other layer's header does not
# compile. The root is a directory of links to the headers in src/, made
# when the build is configured.
#
# korvane_layer_copy(TARGET SUFFIX TYPE)
#
# The layer built again as TARGET<SUFFIX>, a STATIC or SHARED library (for
# flags of its own, such as the fuzz targets' instrumentation), linked to the
# same copies of the layers it links and to the same other libraries. A
# shared copy may leave no symbol undefined.
#
# korvane_link_check(TARGET)
#
# The layer once more as a shared library, linked only to what the layer
# links: a call into a library the layer does not link (curses from the kit
# or the viewer) fails the build.

function(korvane_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "HEADERS;SOURCES;LINKS")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${arg_FOLDER})
  foreach(header IN LISTS arg_HEADERS)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${arg_FOLDER}/${name} SYMBOLIC)
  endforeach()
  add_library(${target} STATIC ${arg_SOURCES} ${arg_HEADERS})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  set_target_properties(${target} PROPERTIES
    KORVANE_LAYER_ROOT ${root}
    KORVANE_LAYER_SOURCES "${arg_SOURCES}"
    KORVANE_LAYER_LINKS "${arg_LINKS}")
endfunction()

function(korvane_layer_copy target suffix type)
  if(TARGET ${target}${suffix})
    return()
  endif()
  get_target_property(root ${target} KORVANE_LAYER_ROOT)
  get_target_property(sources ${target} KORVANE_LAYER_SOURCES)
  get_target_property(links ${target} KORVANE_LAYER_LINKS)
  set(copied_links)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(link_root ${link} KORVANE_LAYER_ROOT)
    else()
      set(link_root link_root-NOTFOUND)
    endif()
    if(link_root)
      korvane_layer_copy(${link} ${suffix} ${type})
      list(APPEND copied_links ${link}${suffix})
    else()
      list(APPEND copied_links ${link})
    endif()
  endforeach()
  add_library(${target}${suffix} ${type} ${sources})
  target_include_directories(${target}${suffix} PUBLIC ${root})
  target_link_libraries(${target}${suffix} PUBLIC ${copied_links})
  if(type STREQUAL "SHARED")
    target_link_options(${target}${suffix} PRIVATE -Wl,--no-undefined)
    # clang links its sanitizers' run-time into programs only, unless told
    # to link the shared one; GCC links the shared one anyway.
    if(KORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_link_options(${target}${suffix} PRIVATE -shared-libsan)
    endif()
  endif()
endfunction()

function(korvane_link_check target)
  korvane_layer_copy(${target} _link_check SHARED)
endfunction()
