# Packages of the installed tree: a .deb on Linux, a .zip for Windows.
#   cpack --config build/CPackConfig.cmake      (or: cmake --build build --target package)
set(CPACK_PACKAGE_NAME "htmltoip")
set(CPACK_PACKAGE_VENDOR "HtmlToIp")
set(CPACK_PACKAGE_CONTACT "HtmlToIp maintainers <maintainers@htmltoip.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "HTML to IP document converter library, its reader API, tools and test framework")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "libdevel")
  # Shared-library dependencies come from dpkg-shlibdeps; ipdump --html reads
  # KaTeX from Debian's libjs-katex.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjs-katex")
endif()
include(CPack)
