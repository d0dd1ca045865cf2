# The two libraries, their headers, and what pkg-config and find_package need to find them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# libveks finds libvekcore beside itself, under any prefix.
set_target_properties(veks PROPERTIES INSTALL_RPATH "$ORIGIN")
add_library(veks::veks ALIAS veks)

install(TARGETS veks vekcore EXPORT veks INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/ TYPE INCLUDE)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/veks)
write_basic_package_version_file(veksConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(EXPORT veks NAMESPACE veks:: FILE veksConfig.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/veksConfigVersion.cmake DESTINATION ${package_dir})

# The paths are relative to the file, so that the prefix can be chosen at install time.
file(RELATIVE_PATH PC_INCLUDE_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/veks.pc.in veks.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/veks.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
