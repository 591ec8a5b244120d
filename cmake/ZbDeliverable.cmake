# Each deliverable defines its own global allocation operators over the OS facade's heap.
# The operators are declared with default visibility by <new>, so a version script keeps
# them local to the shared object that defines them; everything else follows the hidden
# visibility preset and is exported only where a declaration says so.
set(ZB_LOCAL_ALLOCATION_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/local-allocation.map")

function(zb_keep_allocation_local target)
  # Under ThreadSanitizer a program linked with the script loses the runtime's view of the
  # mutex a condition-variable wait releases, and reports races that are not there. A
  # program's operators are its own anyway: nothing links against an executable.
  get_target_property(type ${target} TYPE)
  if(ZB_TSAN AND type STREQUAL "EXECUTABLE")
    return()
  endif()
  target_link_options(${target} PRIVATE "-Wl,--version-script=${ZB_LOCAL_ALLOCATION_SCRIPT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ZB_LOCAL_ALLOCATION_SCRIPT}")
endfunction()

# Gives a deliverable (or a test program standing in for one) its own allocation operators.
# PROGRAM: the plain and array forms only, as the program defines them.
function(zb_module_allocation target)
  cmake_parse_arguments(ARG "PROGRAM" "" "" ${ARGN})
  target_sources(${target} PRIVATE ${ZB_MODULE_ALLOCATION_SOURCE})
  # The operators see the foundation headers whatever the layer of the target.
  set_source_files_properties(${ZB_MODULE_ALLOCATION_SOURCE} TARGET_DIRECTORY ${target}
    PROPERTIES INCLUDE_DIRECTORIES ${ZB_INCLUDE_ROOTS}/foundation)
  if(ARG_PROGRAM)
    set_source_files_properties(${ZB_MODULE_ALLOCATION_SOURCE} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_DEFINITIONS ZB_PROGRAM_ALLOCATION)
  endif()
  zb_keep_allocation_local(${target})
endfunction()
