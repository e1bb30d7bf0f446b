# A control library: a shared object that the program loads at run time
# through the component layer. It exports the four entry points and nothing
# else, so its own copies of the static libraries it links never meet the
# program's copies.
#
#   zk_add_control_library(<target> OUTPUT_NAME <name> SOURCES <files...> LIBS <libs...>)
function(zk_add_control_library target)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zk_flags ${ARG_LIBS})
  set(map ${CMAKE_SOURCE_DIR}/cmake/component-exports.map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--exclude-libs,ALL)
  set_target_properties(${target} PROPERTIES
    PREFIX lib
    LINK_DEPENDS ${map}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(ARG_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
endfunction()
