# Install rules and the CMake package: `cmake --install` puts headers,
# libraries, ut-runner, the tools and the test module into the GNUInstallDirs
# places and exports the targets, so that a consumer writes
#
#   find_package(HtmlToIp 1.0 CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE HtmlToIp::HtmlToIpConverter)
#
# and a test module links UnitTestBase::UnitTestBase and runs under
# UnitTestBase::ut-runner (ut_discover_tests comes with the package).
include(CMakePackageConfigHelpers)

set(HTMLTOIP_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/HtmlToIp")
set(HTMLTOIP_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/HtmlToIp")

# Installed programs and modules find the libraries relative to themselves,
# so that an installed tree works wherever it is put.
file(RELATIVE_PATH bin_to_lib "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
file(RELATIVE_PATH module_to_lib "/prefix/${HTMLTOIP_MODULE_DIR}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
set_target_properties(ut-runner htmltoip ipdump PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
set_target_properties(UT_HtmlToIpConverter PROPERTIES INSTALL_RPATH "$ORIGIN/${module_to_lib}")
set_target_properties(HtmlToIpConverter PROPERTIES INSTALL_RPATH "$ORIGIN") # beside libpugixml_wide

set_target_properties(pugixml_wide PROPERTIES EXPORT_NAME pugixml_wide)
install(TARGETS HtmlToIpConverter pugixml_wide EXPORT HtmlToIpTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(TARGETS UnitTestBase ut-runner EXPORT UnitTestBaseTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(TARGETS htmltoip ipdump RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS UT_HtmlToIpConverter LIBRARY DESTINATION "${HTMLTOIP_MODULE_DIR}")

install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/HtmlToIp" "${PROJECT_SOURCE_DIR}/UnitTestBase/include/UnitTestBase"
        "${HTMLTOIP_GENERATED_INCLUDE_DIR}/HtmlToIp"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" FILES_MATCHING PATTERN "*.h")
install(FILES ${PUGIXML_WIDE_HEADERS} DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/HtmlToIp/pugixml_wide")

install(EXPORT HtmlToIpTargets NAMESPACE HtmlToIp:: DESTINATION "${HTMLTOIP_CMAKE_DIR}")
install(EXPORT UnitTestBaseTargets NAMESPACE UnitTestBase:: DESTINATION "${HTMLTOIP_CMAKE_DIR}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/HtmlToIpConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/HtmlToIpConfig.cmake" INSTALL_DESTINATION "${HTMLTOIP_CMAKE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/HtmlToIpConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/HtmlToIpConfig.cmake" "${PROJECT_BINARY_DIR}/HtmlToIpConfigVersion.cmake"
        "${CMAKE_CURRENT_LIST_DIR}/UtDiscoverTests.cmake" "${CMAKE_CURRENT_LIST_DIR}/UtDiscoverTestsScript.cmake"
        DESTINATION "${HTMLTOIP_CMAKE_DIR}")

# pkg-config, for builds without CMake. The prefix is found from the file's
# own place, so the installed tree can be moved.
file(RELATIVE_PATH pc_to_prefix "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/htmltoip.pc.in" "${PROJECT_BINARY_DIR}/htmltoip.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/htmltoip.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${PUGIXML_WIDE_LICENSE}" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME pugixml-LICENSE.md)

# The installed tree used as another project would (see the script).
if(NOT HTMLTOIP_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install.consumer COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-install.sh")
  set_tests_properties(install.consumer PROPERTIES
    ENVIRONMENT "BUILD_DIR=${PROJECT_BINARY_DIR}" LABELS install TIMEOUT 600)
endif()
