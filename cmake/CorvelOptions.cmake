# Compiler warnings and sanitizer flags shared by every target of ours.

add_library(corvel_warnings INTERFACE)
add_library(Corvel::Warnings ALIAS corvel_warnings)
target_compile_options(corvel_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter)
# In a unity build every source is an included file, so GCC reports each type of a source's anonymous
# namespace used by a class of that source (-Wsubobject-linkage), which it exempts in the main file. The
# warning still guards headers in file-by-file builds.
if(CMAKE_UNITY_BUILD)
  target_compile_options(corvel_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# float-cast-overflow is not part of "undefined": a float converted to an integer type it does not fit.
set(CORVEL_UB_CHECKS undefined,float-cast-overflow)

if(CORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,${CORVEL_UB_CHECKS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=${CORVEL_UB_CHECKS})
  add_link_options(-fsanitize=address,${CORVEL_UB_CHECKS})
endif()
if(CORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(CORVEL_SANITIZE OR CORVEL_TSAN)
  # Sanitizer builds link their programs at a fixed address: the relocations of a position-independent
  # program are about a third of its size there, and the test build holds some sixty large programs.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()
if(CORVEL_FUZZ)
  # libFuzzer (clang only): every object carries the fuzzer's coverage counters and the address and
  # undefined-behaviour checks; the fuzz programs link the fuzzer's own main (fuzz/CMakeLists.txt).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVEL_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,${CORVEL_UB_CHECKS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=${CORVEL_UB_CHECKS})
  add_link_options(-fsanitize=address,${CORVEL_UB_CHECKS})
endif()

# corvel_collect_test_programs(<dir> <out-var>): the GoogleTest programs (targets named *_tests) declared in
# <dir> and the folders under it.
function(corvel_collect_test_programs dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "_tests$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvel_collect_test_programs(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# CORVEL_PCH: the GoogleTest and GoogleMock headers are precompiled once, by a small program of their own,
# and every GoogleTest binary reuses that header instead of parsing them in each test source (the test
# command turns it on; ccache does not cache such builds).
function(corvel_precompile_test_headers dir)
  if(NOT TARGET corvel_test_pch)
    set(source ${PROJECT_BINARY_DIR}/corvel_test_pch.cpp)
    file(WRITE ${source} "int main() { return 0; }\n")
    add_executable(corvel_test_pch ${source})
    target_link_libraries(corvel_test_pch PRIVATE GTest::gtest GTest::gmock Corvel::Warnings)
    target_precompile_headers(corvel_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    corvel_build_test_code_lightly(corvel_test_pch)
  endif()
  corvel_collect_test_programs(${dir} targets)
  foreach(target IN LISTS targets)
    target_precompile_headers(${target} REUSE_FROM corvel_test_pch)
  endforeach()
endfunction()

# The test programs' own sources, mostly expanded GoogleTest macros, are built lighter than the code they
# test: unoptimised (the last -O on the command line wins), and in the AddressSanitizer build without
# UBSan's checks (ASan stays). Each cuts the time to compile a test source by 35-60%; the deliverables,
# libraries and tools keep their flags, so what they do wrong is still caught when a test calls them.
function(corvel_build_test_code_lightly)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>)
    if(CORVEL_SANITIZE OR CORVEL_TSAN)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
    endif()
    if(CORVEL_SANITIZE)
      target_compile_options(${target} PRIVATE -fno-sanitize=${CORVEL_UB_CHECKS})
    endif()
  endforeach()
endfunction()

# mold links the large test programs and deliverables several times faster than the default linker; it is
# used whenever it is installed (tools/setup.sh installs it). CORVEL_MOLD=OFF keeps the default linker.
option(CORVEL_MOLD "Link with mold when it is installed" ON)
if(CORVEL_MOLD)
  find_program(CORVEL_MOLD_PROGRAM mold)
  if(CORVEL_MOLD_PROGRAM)
    # Page-aligned segments: mold 1.10 can start the read-only-after-relocation range of a program whose
    # thread-local data is all zero-initialised a few bytes before the writable segment, on a page that is
    # not mapped, and the loader then refuses the program ("cannot apply additional memory protection").
    add_link_options(-fuse-ld=mold -Wl,-z,separate-loadable-segments)
  endif()
endif()
