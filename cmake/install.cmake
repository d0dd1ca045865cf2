# The two libraries, their headers, and what pkg-config and find_package need to find them.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# libveks finds libvekcore beside itself, under any prefix and in the build tree alike. Linking it with that path from
# the start spares it the padding that CMake gives a path it will rewrite, an empty entry that means the current
# directory.
set_target_properties(veks PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
add_library(veks::veks ALIAS veks)

install(TARGETS veks vekcore EXPORT veks INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/ TYPE INCLUDE)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/veks)
write_basic_package_version_file(veksConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(EXPORT veks NAMESPACE veks:: FILE veksConfig.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/veksConfigVersion.cmake DESTINATION ${package_dir})

# The code below runs at install time, when the prefix is known: @...@ is filled in now, ${...} then.
string(CONFIGURE [[
  cmake_path(SET prefix NORMALIZE "${CMAKE_INSTALL_PREFIX}")
  set(libdir "@CMAKE_INSTALL_LIBDIR@")
  set(includedir "@CMAKE_INSTALL_INCLUDEDIR@")
  cmake_path(ABSOLUTE_PATH libdir BASE_DIRECTORY "${prefix}" NORMALIZE)
  cmake_path(ABSOLUTE_PATH includedir BASE_DIRECTORY "${prefix}" NORMALIZE)
]] install_dirs @ONLY)

# veks.pc names the directories as they are, so that a path taken from it says what it means.
string(CONFIGURE [[
  @install_dirs@
  set(PROJECT_NAME "@PROJECT_NAME@")
  set(PROJECT_DESCRIPTION "@PROJECT_DESCRIPTION@")
  set(PROJECT_VERSION "@PROJECT_VERSION@")
  configure_file("@PROJECT_SOURCE_DIR@/cmake/veks.pc.in" "@PROJECT_BINARY_DIR@/veks.pc" @ONLY)
  file(INSTALL DESTINATION "${libdir}/pkgconfig" TYPE FILE FILES "@PROJECT_BINARY_DIR@/veks.pc")
]] install_pc @ONLY)
install(CODE "${install_pc}")

# The loader finds a library in the directories of its configuration only once its cache lists it, so an install
# into one of them, such as /usr/local/lib, brings the cache up to date. An install anywhere else, or one staged
# under DESTDIR, leaves the system alone.
string(CONFIGURE [[
  @install_dirs@
  find_program(ldconfig ldconfig PATHS /sbin /usr/sbin)
  if(ldconfig AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND ${ldconfig} -N -X -v OUTPUT_VARIABLE listing ERROR_QUIET)
    string(REGEX MATCHALL "(^|\n)/[^:\n]*" searched "${listing}")
    file(REAL_PATH "${libdir}" here)
    set(known FALSE)
    foreach(dir IN LISTS searched)
      string(STRIP "${dir}" dir)
      file(REAL_PATH "${dir}" dir)
      if(dir STREQUAL here)
        set(known TRUE)
      endif()
    endforeach()
    if(known)
      message(STATUS "Updating the loader's cache: ${ldconfig}")
      execute_process(COMMAND ${ldconfig} RESULT_VARIABLE failed)
      if(failed)
        message(WARNING "${ldconfig} failed: run it as root before starting a program that uses the libraries")
      endif()
    else()
      message(STATUS "The loader does not look in ${libdir}: give a program -Wl,-rpath,${libdir} or LD_LIBRARY_PATH")
    endif()
  endif()
]] install_cache @ONLY)
install(CODE "${install_cache}")
