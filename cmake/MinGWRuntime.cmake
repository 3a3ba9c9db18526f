# A Windows program finds the DLLs it needs beside itself. With MinGW-w64 those
# are the compiler's runtime (libstdc++, libgcc, winpthread), zlib, and the DLLs
# of imported libraries the project links (modest): copy them all into the
# output directory whenever the library is linked.
set(mingw_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
    get_filename_component(path "${path}" REALPATH)
    list(APPEND mingw_runtime_dlls "${path}")
  else()
    message(WARNING "${dll} not found: programs will need it on their PATH")
  endif()
endforeach()

add_custom_command(TARGET HtmlToIpConverter POST_BUILD
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different
    ${mingw_runtime_dlls} $<TARGET_RUNTIME_DLLS:HtmlToIpConverter> "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  COMMAND_EXPAND_LISTS
  COMMENT "Copying the runtime DLLs beside the programs")
