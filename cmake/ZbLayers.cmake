# Each layer sees the source tree through an include root of its own, a folder of links that
# holds only the folders the layer may use, so that an include across the layers does not
# compile. The includes keep their spelling from src/ ("OS/iFile.h", "outside/utility/Log.h").
# Lowest first:
#   platform      src/platform                    sees only itself
#   foundation    src/OS/*.h, src/Zb, src/misc    the headers every deliverable compiles in
#   os            src/OS (Mac, Shared)            the platform and the foundation
#   outside       src/outside and the foundation headers built over it (OSPrivate,
#                 ZbResourcesBase, edit)          the foundation
#   project       src/project                     the outside libraries and the foundation
#   program       src/uif, src/panels             the project library and everything below
#   module        src/zbd                         the outside libraries and the foundation;
#                 video toolbox modules also its headers (VideoToolbox, CoreMedia, CoreVideo)
# tests/layers checks the finer rules (which outside library sees which) over every include.
set(ZB_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# zb_include_root(name ENTRY...): an entry is a folder or file under src/, linked as it stands;
# "OS/*.h" links the headers of src/OS without its subfolders.
function(zb_include_root name)
  set(root ${ZB_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(entry ${ARGN})
    if(entry MATCHES "\\*")
      file(GLOB matches CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/${entry})
    else()
      set(matches ${entry})
    endif()
    foreach(path ${matches})
      get_filename_component(parent ${root}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${root}/${path} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()

set(ZB_FOUNDATION_DIRS "OS/*.h" Zb misc)
set(ZB_OUTSIDE_DIRS ${ZB_FOUNDATION_DIRS} outside OSPrivate ZbResourcesBase edit)
set(ZB_VIDEO_TOOLBOX_DIRS platform/MacTypes.h platform/CoreFoundation platform/CoreMedia
    platform/CoreVideo platform/VideoToolbox)
zb_include_root(platform platform)
zb_include_root(foundation ${ZB_FOUNDATION_DIRS})
zb_include_root(os OS Zb misc platform)
zb_include_root(outside ${ZB_OUTSIDE_DIRS})
zb_include_root(project ${ZB_OUTSIDE_DIRS} project)
zb_include_root(program ${ZB_OUTSIDE_DIRS} project uif panels)
zb_include_root(module ${ZB_OUTSIDE_DIRS} zbd)
zb_include_root(videomodule ${ZB_OUTSIDE_DIRS} zbd ${ZB_VIDEO_TOOLBOX_DIRS})

# zb_layer(target layer): the target's own sources see the layer's root.
function(zb_layer target layer)
  if(NOT IS_DIRECTORY ${ZB_INCLUDE_ROOTS}/${layer})
    message(FATAL_ERROR "zb_layer: no include root '${layer}'")
  endif()
  target_include_directories(${target} PRIVATE ${ZB_INCLUDE_ROOTS}/${layer})
endfunction()

# zb_standin_library(name SOURCES ... LIBS ... [PRIVATE_LIBS ...]): one of the editor's
# outside libraries, stood in for: a shared library in the outside layer that reports the
# build version and carries its own allocation operators.
function(zb_standin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ZbFoundation ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_compile_definitions(${name} PRIVATE ZB_BUILD_VERSION="${ZB_BUILD_VERSION}")
  zb_layer(${name} outside)
  zb_module_allocation(${name})
endfunction()
