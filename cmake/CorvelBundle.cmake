# Audio Unit deliverables as bundle-shaped folders:
#
#   corvel_bundle(<Name> SOURCES ... [LIBS ...] [WHOLE ...] [DATA <folder>] [OUTPUT_DIRECTORY <dir>])
#
# builds <OUTPUT_DIRECTORY>/<Name>.component/Contents/MacOS/<Name>.so, a MODULE library with hidden
# visibility whose only exported symbol is CAUPlugEntry (linker version script). LIBS are linked normally,
# WHOLE whole-archive (libraries whose classes register themselves through static initialisers); every
# framework library is static, so each bundle has its own copy of every static. DATA, when given, is copied
# after each build to Contents/Resources/<Name> data/ (the data folder the plug-in looks for beside its
# module). OUTPUT_DIRECTORY defaults to the current binary directory.

include_guard(GLOBAL)
include(CorvelModules)

function(corvel_bundle name)
  cmake_parse_arguments(B "" "DATA;OUTPUT_DIRECTORY" "SOURCES;LIBS;WHOLE" ${ARGN})
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(contents ${B_OUTPUT_DIRECTORY}/${name}.component/Contents)
  set(exports ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CorvelBundleExports.map)
  add_library(${name} MODULE ${B_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${contents}/MacOS
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
  target_link_libraries(${name} PRIVATE ${B_LIBS} ${B_WHOLE} Corvel::Warnings)
  if(B_WHOLE)
    # Every member of the WHOLE archives goes in once, ahead of the libraries; the same archives named again
    # among the libraries (for their own dependencies) then add nothing.
    set(archives "")
    foreach(lib IN LISTS B_WHOLE)
      string(APPEND archives " $<TARGET_FILE:${lib}>")
    endforeach()
    target_link_options(${name} PRIVATE "SHELL:-Wl,--whole-archive${archives} -Wl,--no-whole-archive")
  endif()
  if(B_DATA)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E rm -rf "${contents}/Resources/${name} data"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${contents}/Resources/${name} data"
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${B_DATA}" "${contents}/Resources/${name} data"
      VERBATIM)
  else()
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory "${contents}/Resources"
      VERBATIM)
  endif()
endfunction()
