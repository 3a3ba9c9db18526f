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

# Adds every subdirectory of the calling directory that has a CMakeLists.txt:
# tests/, tools/, bench/ and fuzz/ hold one program or test area in each.
function(htmltoip_add_subdirectories)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/CMakeLists.txt")
      add_subdirectory("${dir}")
    endif()
  endforeach()
endfunction()
