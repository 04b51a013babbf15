# Helpers that declare framework modules, their tests and benchmarks.
#
#   corvel_module(<Name> [INTERFACE] [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
#     Declares the library corvel_<name> with the alias Corvel::<Name>. Include paths are rooted at the
#     repository, so headers are included as "Corvel/Core/CCharString.h".
#   corvel_link_whole(<target> <libs...>)
#     Links libraries whose classes register themselves through static initialisers, keeping every object.
#   corvel_test(<label> SOURCES ... LIBS ...)
#     One GoogleTest binary <label>_tests per module, each test registered with CTest and labelled <label>.
#   corvel_benchmark(<name> SOURCES ... LIBS ...)

function(corvel_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

function(corvel_module name)
  cmake_parse_arguments(M "INTERFACE" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  string(TOLOWER "${name}" lname)
  set(target corvel_${lname})
  if(M_INTERFACE OR NOT M_SOURCES)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  else()
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE Corvel::Warnings ${M_PRIVATE_DEPS})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  add_library(Corvel::${name} ALIAS ${target})
endfunction()

function(corvel_link_whole target scope)
  foreach(lib IN LISTS ARGN)
    # The library's own objects go on the link line, so every class that registers itself is kept; the
    # archive still follows as a plain dependency (for its usage requirements), and as every symbol it
    # defines is already defined by those objects, the linker pulls nothing from it twice.
    set(is_static "$<STREQUAL:$<TARGET_PROPERTY:${lib},TYPE>,STATIC_LIBRARY>")
    target_sources(${target} PRIVATE "$<${is_static}:$<TARGET_OBJECTS:${lib}>>")
    target_link_libraries(${target} ${scope} ${lib})
  endforeach()
endfunction()

# CORVEL_TEST_SOURCE_SELECTION: entries <label>=<regex> (the ThreadSanitizer pass of the test command uses
# it to build only the test sources it runs). The program of such a label is built from the support sources
# and the test sources (*Test.cpp) whose text matches the regex; other programs keep all their sources.
set(CORVEL_TEST_SOURCE_SELECTION "" CACHE STRING "label=regex entries: build only matching test sources")
function(corvel_select_test_sources label sources out)
  set(selected ${sources})
  foreach(entry IN LISTS CORVEL_TEST_SOURCE_SELECTION)
    string(FIND "${entry}" "=" equals)
    string(SUBSTRING "${entry}" 0 ${equals} entryLabel)
    if(equals GREATER 0 AND entryLabel STREQUAL label)
      math(EXPR start "${equals} + 1")
      string(SUBSTRING "${entry}" ${start} -1 regex)
      set(selected)
      foreach(source IN LISTS sources)
        set(keep TRUE)
        if(source MATCHES "Test\\.cpp$")
          file(READ ${source} text)
          if(NOT text MATCHES "${regex}")
            set(keep FALSE)
          endif()
        endif()
        if(keep)
          list(APPEND selected ${source})
        endif()
      endforeach()
    endif()
  endforeach()
  set(${out} ${selected} PARENT_SCOPE)
endfunction()

function(corvel_test label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  set(target ${label}_tests)
  corvel_select_test_sources(${label} "${T_SOURCES}" T_SOURCES)
  add_executable(${target} ${T_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Corvel::Warnings)
  if(T_WHOLE)
    corvel_link_whole(${target} PRIVATE ${T_WHOLE})
  endif()
  corvel_add_gtests(${target} ${label} "CORVEL_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# corvel_add_gtests(<target> <label> [<environment>])
#   Registers a GoogleTest program with CTest. By default every test case is a CTest test of its own (found
#   when the tests run). With CORVEL_TEST_SHARDS=N the program is registered as N shards instead, each running
#   its share of the cases in one process: far fewer process starts, which dominate a sanitizer build's test
#   time; a failed shard prints the failed cases.
set(CORVEL_TEST_SHARDS 0 CACHE STRING "Run each GoogleTest program as this many CTest shards (0: one CTest test per case)")
function(corvel_add_gtests target label)
  set(environment "${ARGN}")
  if(CORVEL_TEST_SHARDS GREATER 0)
    math(EXPR last "${CORVEL_TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      set(name ${target}.shard${index})
      add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES LABELS ${label}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${CORVEL_TEST_SHARDS};GTEST_SHARD_INDEX=${index};${environment}")
    endforeach()
  else()
    set(properties LABELS ${label})
    if(environment)
      list(APPEND properties ENVIRONMENT "${environment}")
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ${properties})
  endif()
endfunction()

function(corvel_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Corvel::Warnings)
endfunction()

# corvel_ship_module_check(<target>... [UNORDERED])
#   Puts the module check program (Platform/ModuleCheck) beside each target's file, where the module check
#   code linked into that file looks for it: one copy per folder, made before the target is built (with
#   UNORDERED, for a target the program itself links, before each target shipped after it).
function(corvel_ship_module_check)
  cmake_parse_arguments(S "UNORDERED" "" "" ${ARGN})
  foreach(target IN LISTS S_UNPARSED_ARGUMENTS)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
    else()
      get_target_property(folder ${target} LIBRARY_OUTPUT_DIRECTORY)
    endif()
    if(NOT folder)
      get_target_property(folder ${target} BINARY_DIR)
    endif()
    set(program ${folder}/corvel-module-check)
    string(MD5 key "${program}")
    set(copy corvel_module_check_${key})
    if(NOT TARGET ${copy})
      add_custom_command(OUTPUT ${program}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvel-module-check> ${program}
        DEPENDS corvel-module-check VERBATIM)
      add_custom_target(${copy} ALL DEPENDS ${program})
    endif()
    if(S_UNORDERED)
      # Made before every target shipped later, which may load modules through this target's code.
      set_property(GLOBAL APPEND PROPERTY CORVEL_UNORDERED_MODULE_CHECK_COPIES ${copy})
    else()
      add_dependencies(${target} ${copy})
      get_property(unordered GLOBAL PROPERTY CORVEL_UNORDERED_MODULE_CHECK_COPIES)
      if(unordered)
        add_dependencies(${target} ${unordered})
      endif()
    endif()
  endforeach()
endfunction()

# corvel_ship_module_check_to_executables(<folder>)
#   corvel_ship_module_check for every executable defined in folder and below it.
function(corvel_ship_module_check_to_executables folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "corvel-module-check")
      corvel_ship_module_check(${target})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS folders)
    corvel_ship_module_check_to_executables(${child})
  endforeach()
endfunction()
