# ANTLR 3: the Java tool generates C recognizers from grammars at build time; the C runtime (antlr3c) runs them.
#
#   corvel_antlr_grammar(<out_var> GRAMMAR <file.g> OUTPUT_DIR <dir> [LIB_DIR <dir>])
#     Generates <Name>Lexer.c/.h and <Name>Parser.c/.h of the combined grammar <Name> into OUTPUT_DIR (in the build
#     tree) and appends the generated files to <out_var>. LIB_DIR is where the grammar's token vocabulary file is looked
#     up (default: the grammar's folder). The generated C is compiled with warnings off; it is not our code.
#   Antlr3::Runtime
#     Imported target of the C runtime (header antlr3.h, library antlr3c).
#
# In script mode (cmake -P) this file runs the tool, dropping the StringTemplate "template error" chatter that the
# Debian tool prints for every C grammar, and fails the build on any real error.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(
    COMMAND ${ANTLR3} -fo ${OUTPUT_DIR} -lib ${LIB_DIR} ${GRAMMAR}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  string(REGEX REPLACE "[^\n]*template error[^\n]*\n?" "" out "${out}")
  string(REGEX REPLACE "[^\n]*template error[^\n]*\n?" "" err "${err}")
  if(out OR err)
    message("${out}${err}")
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "antlr3 failed on ${GRAMMAR}")
  endif()
  return()
endif()

find_program(CORVEL_ANTLR3_EXECUTABLE NAMES antlr3 REQUIRED)
find_path(CORVEL_ANTLR3C_INCLUDE_DIR antlr3.h REQUIRED)
find_library(CORVEL_ANTLR3C_LIBRARY NAMES antlr3c REQUIRED)

if(NOT TARGET Antlr3::Runtime)
  add_library(Antlr3::Runtime UNKNOWN IMPORTED)
  set_target_properties(Antlr3::Runtime PROPERTIES
    IMPORTED_LOCATION ${CORVEL_ANTLR3C_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${CORVEL_ANTLR3C_INCLUDE_DIR})
endif()

set(CORVEL_ANTLR_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(corvel_antlr_grammar out_var)
  cmake_parse_arguments(A "" "GRAMMAR;OUTPUT_DIR;LIB_DIR" "" ${ARGN})
  get_filename_component(grammar ${A_GRAMMAR} ABSOLUTE)
  get_filename_component(name ${grammar} NAME_WE)
  get_filename_component(grammar_dir ${grammar} DIRECTORY)
  if(NOT A_LIB_DIR)
    set(A_LIB_DIR ${grammar_dir})
  endif()
  file(GLOB vocabularies ${A_LIB_DIR}/*.tokens)
  set(outputs
    ${A_OUTPUT_DIR}/${name}Lexer.c ${A_OUTPUT_DIR}/${name}Lexer.h
    ${A_OUTPUT_DIR}/${name}Parser.c ${A_OUTPUT_DIR}/${name}Parser.h)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${A_OUTPUT_DIR}
    COMMAND ${CMAKE_COMMAND} -DANTLR3=${CORVEL_ANTLR3_EXECUTABLE} -DGRAMMAR=${grammar} -DOUTPUT_DIR=${A_OUTPUT_DIR}
            -DLIB_DIR=${A_LIB_DIR} -P ${CORVEL_ANTLR_SCRIPT}
    DEPENDS ${grammar} ${vocabularies} ${CORVEL_ANTLR_SCRIPT}
    COMMENT "ANTLR 3: generating the ${name} lexer and parser"
    VERBATIM)
  set(sources ${A_OUTPUT_DIR}/${name}Lexer.c ${A_OUTPUT_DIR}/${name}Parser.c)
  set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-w")
  # The headers are listed too, so that our sources that include them wait for the generator.
  set(${out_var} ${${out_var}} ${outputs} PARENT_SCOPE)
endfunction()
