# Compiler warnings and sanitizer flags shared by every target of ours.

add_library(corvel_warnings INTERFACE)
add_library(Corvel::Warnings ALIAS corvel_warnings)
target_compile_options(corvel_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter)

if(CORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CORVEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
