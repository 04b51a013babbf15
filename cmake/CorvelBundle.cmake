# Audio Unit deliverables as bundle-shaped folders:
#
#   corvel_bundle(<Name> SOURCES ... [LIBS ...] [WHOLE ...] [DATA <folder>] [OUTPUT_DIRECTORY <dir>]
#                 [COMPONENT <type> <subtype> <manufacturer> <name>])
#
# builds <OUTPUT_DIRECTORY>/<Name>.component/Contents/MacOS/<Name>.so, a MODULE library with hidden
# visibility whose only exported symbol is CAUPlugEntry (linker version script). LIBS are linked normally,
# WHOLE whole-archive (libraries whose classes register themselves through static initialisers); every
# framework library is static, so each bundle has its own copy of every static. DATA, when given, is copied
# after each build to Contents/Resources/<Name> data/ (the data folder the plug-in looks for beside its
# module). OUTPUT_DIRECTORY defaults to the current binary directory. COMPONENT, when given, writes
# Contents/Info.plist (XML) with one "AudioComponents" entry: the three four-character codes and the
# component name ("Maker: Product"), which is how a host finds and names the component.

include_guard(GLOBAL)
include(CorvelModules)

# The module of a bundle: <contents>/MacOS/<name>.so, hidden visibility, exporting only what the version
# script names.
function(corvel_bundle_module name contents exports)
  add_library(${name} MODULE ${ARGN})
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
endfunction()

function(corvel_bundle name)
  cmake_parse_arguments(B "" "DATA;OUTPUT_DIRECTORY" "SOURCES;LIBS;WHOLE;COMPONENT" ${ARGN})
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(contents ${B_OUTPUT_DIRECTORY}/${name}.component/Contents)
  corvel_bundle_module(${name} ${contents} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CorvelBundleExports.map ${B_SOURCES})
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
  if(B_COMPONENT)
    list(LENGTH B_COMPONENT count)
    if(NOT count EQUAL 4)
      message(FATAL_ERROR "corvel_bundle(${name}): COMPONENT takes type, subtype, manufacturer and name")
    endif()
    set(plist_values "")
    foreach(value IN LISTS B_COMPONENT)
      string(REPLACE "&" "&amp;" value "${value}")
      string(REPLACE "<" "&lt;" value "${value}")
      string(REPLACE ">" "&gt;" value "${value}")
      list(APPEND plist_values "${value}")
    endforeach()
    list(GET plist_values 0 type)
    list(GET plist_values 1 subtype)
    list(GET plist_values 2 manufacturer)
    list(GET plist_values 3 component_name)
    file(CONFIGURE OUTPUT ${contents}/Info.plist @ONLY CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>@name@</string>
	<key>CFBundleName</key>
	<string>@name@</string>
	<key>CFBundlePackageType</key>
	<string>BNDL</string>
	<key>AudioComponents</key>
	<array>
		<dict>
			<key>type</key>
			<string>@type@</string>
			<key>subtype</key>
			<string>@subtype@</string>
			<key>manufacturer</key>
			<string>@manufacturer@</string>
			<key>name</key>
			<string>@component_name@</string>
		</dict>
	</array>
</dict>
</plist>
]=])
  endif()
  # The module check program of the hosting code inside the module (Platform/ModuleCheck).
  corvel_ship_module_check(${name})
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

#   corvel_view_bundle(<Name> SOURCES ... [LIBS ...] [DEFINITIONS ...] [OUTPUT_DIRECTORY <dir>])
#
# builds <OUTPUT_DIRECTORY>/<Name>.bundle/Contents/MacOS/<Name>.so with Contents/Info.plist: a Cocoa view
# bundle, a MODULE library that exports nothing (its classes register with the class runtime when it loads).
function(corvel_view_bundle name)
  cmake_parse_arguments(B "" "OUTPUT_DIRECTORY" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  if(NOT B_OUTPUT_DIRECTORY)
    set(B_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(contents ${B_OUTPUT_DIRECTORY}/${name}.bundle/Contents)
  corvel_bundle_module(${name} ${contents} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CorvelViewBundleExports.map
                       ${B_SOURCES})
  target_compile_definitions(${name} PRIVATE ${B_DEFINITIONS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} Corvel::Warnings)
  file(CONFIGURE OUTPUT ${contents}/Info.plist @ONLY CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>@name@</string>
	<key>CFBundleName</key>
	<string>@name@</string>
	<key>CFBundlePackageType</key>
	<string>BNDL</string>
</dict>
</plist>
]=])
endfunction()
