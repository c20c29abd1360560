# Installs the library so that another CMake project can find_package(pocketlaunch).
include(CMakePackageConfigHelpers)

install(TARGETS pocketlaunch_platform pocketlaunch_files pocketlaunch_settings
                pocketlaunch_image pocketlaunch_support
        EXPORT pocketlaunchTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/support ${PROJECT_SOURCE_DIR}/platform/include/platform
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pocketlaunch
        FILES_MATCHING PATTERN "*.h")
install(EXPORT pocketlaunchTargets
        NAMESPACE pocketlaunch::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pocketlaunch)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pocketlaunchConfig.cmake.in
        ${PROJECT_BINARY_DIR}/pocketlaunchConfig.cmake
        INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pocketlaunch)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pocketlaunchConfigVersion.cmake
        COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pocketlaunchConfig.cmake
              ${PROJECT_BINARY_DIR}/pocketlaunchConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pocketlaunch)
