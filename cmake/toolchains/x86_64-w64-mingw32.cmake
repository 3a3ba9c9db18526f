# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# flavour, which std::thread and std::mutex need).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake ...
# Libraries built for the target (modest, say) are found below
# HTMLTOIP_WINDOWS_DEPS, the prefix that scripts/build-windows.sh installs them into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(mingw_sysroot /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH ${mingw_sysroot})
if(DEFINED ENV{HTMLTOIP_WINDOWS_DEPS})
  set(HTMLTOIP_WINDOWS_DEPS "$ENV{HTMLTOIP_WINDOWS_DEPS}")
endif()
if(HTMLTOIP_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${HTMLTOIP_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks at the target's .pc files only (zlib's comes with
# libz-mingw-w64-dev), never at the build machine's.
set(pkg_config_dirs "${mingw_sysroot}/lib/pkgconfig")
if(HTMLTOIP_WINDOWS_DEPS)
  list(PREPEND pkg_config_dirs "${HTMLTOIP_WINDOWS_DEPS}/lib/pkgconfig")
endif()
list(JOIN pkg_config_dirs ":" pkg_config_libdir)
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_libdir}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs built here run under Wine (CTest, test discovery); the wrapper
# keeps Wine's prefix inside the build directory.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh")
endif()
