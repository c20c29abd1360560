# Install rules, in two parts that the packages follow:
#   launcher     the launcher program, its icon (also in the hicolor theme) and a desktop-entry
#                template, for a game's packager to copy into the game's program folder;
#   development  the libraries, the public headers with pocketlaunch/version.h, the CMake
#                package (find_package(pocketlaunch)) and pocketlaunch.pc.
include(CMakePackageConfigHelpers)

# On Windows the launcher part is a program folder: launcher.exe (its icon a resource of its
# own) with the demo game as install.dat and its picture, at the top.
if(WIN32)
    set(launcherdir .)
else()
    set(launcherdir ${CMAKE_INSTALL_LIBEXECDIR}/pocketlaunch)
endif()
set(POCKETLAUNCH_INSTALL_LAUNCHERDIR ${launcherdir} CACHE STRING
    "Where the launcher is installed, relative to the prefix")
set(POCKETLAUNCH_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/pocketlaunch)
set(POCKETLAUNCH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/pocketlaunch)

# Development files.
install(TARGETS pocketlaunch_platform pocketlaunch_files pocketlaunch_settings
                pocketlaunch_image pocketlaunch_support
        EXPORT pocketlaunchTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
foreach(header IN LISTS POCKETLAUNCH_PUBLIC_HEADERS POCKETLAUNCH_PUBLIC_PLATFORM_HEADERS
                        ITEMS pocketlaunch/version.h)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/${header}
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pocketlaunch/${folder}
            COMPONENT development)
endforeach()
install(EXPORT pocketlaunchTargets
        NAMESPACE pocketlaunch::
        DESTINATION ${POCKETLAUNCH_INSTALL_CMAKEDIR}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pocketlaunchConfig.cmake.in
        ${PROJECT_BINARY_DIR}/pocketlaunchConfig.cmake
        INSTALL_DESTINATION ${POCKETLAUNCH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pocketlaunchConfigVersion.cmake
        COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pocketlaunchConfig.cmake
              ${PROJECT_BINARY_DIR}/pocketlaunchConfigVersion.cmake
        DESTINATION ${POCKETLAUNCH_INSTALL_CMAKEDIR}
        COMPONENT development)

# The Windows kit stands alone: it carries the static libjpeg it was built with (headers and
# licence included), which its CMake package finds beside it, and the toolchain file that builds
# against it with mingw-w64.
if(WIN32)
    set(jpegdir third_party/libjpeg-turbo)
    install(FILES $<TARGET_FILE:JPEG::JPEG> DESTINATION ${jpegdir}/lib COMPONENT development)
    foreach(header IN ITEMS jpeglib.h jconfig.h jmorecfg.h jerror.h)
        install(FILES ${JPEG_INCLUDE_DIR}/${header} DESTINATION ${jpegdir}/include
                COMPONENT development)
    endforeach()
    install(FILES ${JPEG_INCLUDE_DIR}/../share/doc/libjpeg-turbo/LICENSE.md
                  ${JPEG_INCLUDE_DIR}/../share/doc/libjpeg-turbo/README.ijg
            DESTINATION ${jpegdir} COMPONENT development)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows-x86_64.toolchain.cmake
            DESTINATION ${POCKETLAUNCH_INSTALL_CMAKEDIR} COMPONENT development)
endif()

# Each part carries the licence where Debian looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pocketlaunch-dev
        RENAME copyright COMPONENT development)

# pocketlaunch.pc names the prefix it is installed to, which is known only when it is installed
# (cmake --install --prefix); in an archive it finds the prefix from its own place.
file(RELATIVE_PATH POCKETLAUNCH_PC_RELATIVE_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" POCKETLAUNCH_PC_RELATIVE_PREFIX "${POCKETLAUNCH_PC_RELATIVE_PREFIX}")
set(POCKETLAUNCH_PC_LIBS "")
foreach(area IN ITEMS image settings files platform)
    string(APPEND POCKETLAUNCH_PC_LIBS " -lpocketlaunch_${area}")
endforeach()
foreach(library IN LISTS CMAKE_DL_LIBS)
    string(APPEND POCKETLAUNCH_PC_LIBS " -l${library}")
endforeach()
set(prefix @prefix@)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pocketlaunch.pc.in
               ${PROJECT_BINARY_DIR}/pocketlaunch.pc.in @ONLY)
set(pc ${PROJECT_BINARY_DIR}/pkgconfig/pocketlaunch.pc)
install(CODE "
    if(DEFINED ENV{POCKETLAUNCH_RELOCATABLE_PC})
        set(prefix \"\\\${pcfiledir}/${POCKETLAUNCH_PC_RELATIVE_PREFIX}\")
    else()
        set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    endif()
    configure_file(${PROJECT_BINARY_DIR}/pocketlaunch.pc.in ${pc} @ONLY)"
    COMPONENT development)
install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

if(NOT TARGET pocketlaunch_launcher)
    return()
endif()

# The launcher, with what stands in on Linux for its executable's icon resource: the icon's
# images in the hicolor theme, and a desktop entry made from the template for a game's folder.
install(TARGETS pocketlaunch_launcher
        RUNTIME DESTINATION ${POCKETLAUNCH_INSTALL_LAUNCHERDIR} COMPONENT launcher)
if(WIN32)
    install(PROGRAMS $<TARGET_FILE:pocketlaunch_demo> DESTINATION ${POCKETLAUNCH_INSTALL_LAUNCHERDIR}
            RENAME install.dat COMPONENT launcher)
    install(FILES ${PROJECT_SOURCE_DIR}/demo/picture_window.jpg
            DESTINATION ${POCKETLAUNCH_INSTALL_LAUNCHERDIR} RENAME picture.jpg COMPONENT launcher)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${POCKETLAUNCH_INSTALL_LAUNCHERDIR}
            RENAME LICENSE.txt COMPONENT launcher)
    return()
endif()
set(icon ${PROJECT_SOURCE_DIR}/launcher/pocketlaunch.ico)
install(FILES ${icon} DESTINATION ${POCKETLAUNCH_INSTALL_DATADIR} COMPONENT launcher)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pocketlaunch
        RENAME copyright COMPONENT launcher)

# The icon's images in the hicolor theme, extracted when the project is built.
set(hicolor ${PROJECT_BINARY_DIR}/hicolor)
add_custom_command(OUTPUT ${hicolor}/.done
    COMMAND ${CMAKE_COMMAND} -DICON=${icon} -DOUTPUT=${hicolor}
            -P ${PROJECT_SOURCE_DIR}/cmake/icon_images.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${hicolor}/.done
    DEPENDS ${icon} ${PROJECT_SOURCE_DIR}/cmake/icon_images.cmake
    COMMENT "Extracting the icon's images for the hicolor theme")
add_custom_target(pocketlaunch_icon_images ALL DEPENDS ${hicolor}/.done)
install(DIRECTORY ${hicolor}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        COMPONENT launcher PATTERN .done EXCLUDE)

# The desktop-entry template: @GAME_FOLDER@ stands for the game's program folder, @GAME_NAME@
# for the game's name.
set(POCKETLAUNCH_DESKTOP_NAME "@GAME_NAME@")
set(POCKETLAUNCH_DESKTOP_EXEC "\"@GAME_FOLDER@/launcher\"")
set(POCKETLAUNCH_DESKTOP_FOLDER "@GAME_FOLDER@")
set(POCKETLAUNCH_DESKTOP_ICON "pocketlaunch")
configure_file(${PROJECT_SOURCE_DIR}/launcher/pocketlaunch.desktop.in
               ${PROJECT_BINARY_DIR}/pocketlaunch.desktop.in @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pocketlaunch.desktop.in
        DESTINATION ${POCKETLAUNCH_INSTALL_DATADIR} COMPONENT launcher)
