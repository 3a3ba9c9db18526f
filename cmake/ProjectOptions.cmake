# Warnings and sanitizers as usage requirements, never as global flags.

add_library(htmltoip_warnings INTERFACE)
target_compile_options(htmltoip_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>
  $<$<CXX_COMPILER_ID:MSVC>:/W4>)

add_library(htmltoip_sanitizers INTERFACE)
if(HTMLTOIP_SANITIZE)
  target_compile_options(htmltoip_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(htmltoip_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Applies the project's options to one of its own targets.
function(htmltoip_target_options target)
  target_link_libraries(${target} PRIVATE htmltoip_warnings htmltoip_sanitizers)
endfunction()
