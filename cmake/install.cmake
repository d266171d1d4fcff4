# What `cmake --install` lays down. The package can be moved as a whole.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# QXNet and QXPlay are found beside the library, as they are on Windows.
set_target_properties(QXSDKWrapper PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS QXSDKWrapper EXPORT QXSDKWrapper INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(FILES include/qx_sdk_wrapper.h TYPE INCLUDE)

set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/QXSDKWrapper")
install(EXPORT QXSDKWrapper NAMESPACE QXSDKWrapper:: FILE QXSDKWrapperTargets.cmake
        DESTINATION "${package_dir}")
write_basic_package_version_file(QXSDKWrapperConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/QXSDKWrapperConfig.cmake "${PROJECT_BINARY_DIR}/QXSDKWrapperConfigVersion.cmake"
        DESTINATION "${package_dir}")

file(RELATIVE_PATH pc_to_includedir
     "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file(cmake/QXSDKWrapper.pc.in QXSDKWrapper.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/QXSDKWrapper.pc"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# Only with `--component standins`: they bear the real libraries' names and would overwrite them.
if(NOT QX_IMPORTED_DIR)
  install(TARGETS QXNet QXPlay COMPONENT standins EXCLUDE_FROM_ALL)
endif()
