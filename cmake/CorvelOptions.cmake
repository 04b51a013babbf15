# Compiler warnings and sanitizer flags shared by every target of ours.

add_library(corvel_warnings INTERFACE)
add_library(Corvel::Warnings ALIAS corvel_warnings)
target_compile_options(corvel_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter)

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

# CORVEL_PCH: every GoogleTest binary precompiles the GoogleTest and GoogleMock headers once instead of
# parsing them in each test source (the test command turns it on; ccache does not cache such builds).
function(corvel_precompile_test_headers dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    if(target MATCHES "_tests$")
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvel_precompile_test_headers(${subdir})
  endforeach()
endfunction()
