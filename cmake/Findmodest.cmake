# Finds modest's MyHTML parser and defines the imported target modest::modest.
#
# Debian's libmodest-dev ships neither a pkg-config file nor a usable CMake
# package file, so the headers and the library are looked up directly. A
# build for another platform (a cross build, a package manager) points
# modest_ROOT, CMAKE_PREFIX_PATH or the cache variables MODEST_INCLUDE_DIR and
# MODEST_LIBRARY at its own copy, or defines modest::modest before this runs.
if(TARGET modest::modest)
  set(modest_FOUND TRUE)
  return()
endif()

find_path(MODEST_INCLUDE_DIR NAMES myhtml/myhtml.h)
find_library(MODEST_LIBRARY NAMES modest libmodest)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(modest REQUIRED_VARS MODEST_LIBRARY MODEST_INCLUDE_DIR)
mark_as_advanced(MODEST_INCLUDE_DIR MODEST_LIBRARY)

if(modest_FOUND)
  add_library(modest::modest UNKNOWN IMPORTED)
  set_target_properties(modest::modest PROPERTIES
    IMPORTED_LOCATION "${MODEST_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${MODEST_INCLUDE_DIR}")
  if(UNIX)
    # Debian's libmodest.so leaves log10 to the program's libm.
    set_property(TARGET modest::modest APPEND PROPERTY INTERFACE_LINK_LIBRARIES m)
  endif()
endif()
