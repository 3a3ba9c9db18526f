# A Windows program finds the DLLs it needs beside itself. With MinGW-w64 those
# are the compiler's runtime (libstdc++, libgcc, winpthread), zlib, and the DLLs of
# the libraries built for the target (in HTMLTOIP_WINDOWS_DEPS, see the
# toolchain file): copy them all into the output directory in every build.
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

if(HTMLTOIP_WINDOWS_DEPS)
  file(GLOB deps_dlls "${HTMLTOIP_WINDOWS_DEPS}/bin/*.dll")
  list(APPEND mingw_runtime_dlls ${deps_dlls})
endif()

add_custom_target(mingw_runtime_dlls ALL
  COMMAND "${CMAKE_COMMAND}" -E copy_if_different
    ${mingw_runtime_dlls} "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  COMMENT "Copying the runtime DLLs beside the programs")
