# What `cmake --install` gives: the module with the fax stand-in beside it, the header, the sample host, and the two ways
# for a build to find them.
include(CMakePackageConfigHelpers)

set(packageFolder ${CMAKE_INSTALL_LIBDIR}/cmake/zokap)
set_target_properties(zokap13s PROPERTIES EXPORT_NAME zokap)
set_target_properties(zokap_headers PROPERTIES EXPORT_NAME headers)

install(TARGETS zokap13s zokap_headers EXPORT zokap)
install(TARGETS zokap zofax13s)
install(DIRECTORY include/zokap TYPE INCLUDE)

install(EXPORT zokap NAMESPACE zokap:: FILE zokap-config.cmake DESTINATION ${packageFolder})
write_basic_package_version_file(zokap-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zokap-config-version.cmake DESTINATION ${packageFolder})

# Relative to the file itself, so that it stays true under `--prefix`.
file(RELATIVE_PATH includeFolder ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
file(GENERATE OUTPUT zokap.pc CONTENT "\
libdir=\${pcfiledir}/..
includedir=\${pcfiledir}/${includeFolder}

Name: zokap
Description: ${PROJECT_DESCRIPTION}
Version: ${PROJECT_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} -l$<TARGET_FILE_BASE_NAME:zokap13s>
")
install(FILES ${PROJECT_BINARY_DIR}/zokap.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
