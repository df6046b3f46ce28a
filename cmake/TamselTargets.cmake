# tamsel_library(<name> <folder> [LINK <libs...>]): a static library of every .cpp in a folder,
# so that adding a source file needs no edit of a build file.
function(tamsel_library name folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE tamsel_warnings)
endfunction()
