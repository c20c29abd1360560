# Install rules, in two parts that the packages follow:
#   launcher     the launcher program, its icon (also in the hicolor theme) and a desktop-entry
#                template, for a game's packager to copy into the game's program folder;
#   development  the libraries, the public headers with pocketlaunch/version.h, the CMake
#                package (find_package(pocketlaunch)) and pocketlaunch.pc.
include(CMakePackageConfigHelpers)

set(POCKETLAUNCH_INSTALL_LAUNCHERDIR ${CMAKE_INSTALL_LIBEXECDIR}/pocketlaunch CACHE STRING
    "Where the launcher is installed, relative to the prefix (a program folder's top on Windows)")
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

# Each part carries the licence where Debian looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pocketlaunch-dev
        RENAME copyright COMPONENT development)

# pocketlaunch.pc finds its prefix from its own place, so an installed tree can be moved.
file(RELATIVE_PATH POCKETLAUNCH_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" POCKETLAUNCH_PC_PREFIX "${POCKETLAUNCH_PC_PREFIX}")
set(POCKETLAUNCH_PC_LIBS "")
foreach(area IN ITEMS image settings files platform)
    string(APPEND POCKETLAUNCH_PC_LIBS " -lpocketlaunch_${area}")
endforeach()
foreach(library IN LISTS CMAKE_DL_LIBS)
    string(APPEND POCKETLAUNCH_PC_LIBS " -l${library}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/pocketlaunch.pc.in
               ${PROJECT_BINARY_DIR}/pocketlaunch.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pocketlaunch.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

if(NOT TARGET pocketlaunch_launcher)
    return()
endif()

# The launcher, with what stands in on Linux for its executable's icon resource: the icon's
# images in the hicolor theme, and a desktop entry made from the template for a game's folder.
install(TARGETS pocketlaunch_launcher
        RUNTIME DESTINATION ${POCKETLAUNCH_INSTALL_LAUNCHERDIR} COMPONENT launcher)
set(icon ${PROJECT_SOURCE_DIR}/launcher/pocketlaunch.ico)
install(FILES ${icon} DESTINATION ${POCKETLAUNCH_INSTALL_DATADIR} COMPONENT launcher)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pocketlaunch
        RENAME copyright COMPONENT launcher)

# Every size in the icon, taken at its greatest colour depth, as a PNG.
find_program(POCKETLAUNCH_ICOTOOL icotool REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${icon})
execute_process(COMMAND ${POCKETLAUNCH_ICOTOOL} --list ${icon}
                OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "--index=[0-9]+ --width=[0-9]+ --height=[0-9]+ --bit-depth=[0-9]+"
       entries "${listing}")
set(sizes "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "--index=([0-9]+) --width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+)"
           _ "${entry}")
    set(size ${CMAKE_MATCH_2}x${CMAKE_MATCH_3})
    if(NOT DEFINED depth_${size} OR CMAKE_MATCH_4 GREATER depth_${size})
        set(depth_${size} ${CMAKE_MATCH_4})
        set(index_${size} ${CMAKE_MATCH_1})
    endif()
    list(APPEND sizes ${size})
endforeach()
list(REMOVE_DUPLICATES sizes)
if(NOT sizes)
    message(FATAL_ERROR "No images found in ${icon}")
endif()
set(hicolor ${PROJECT_BINARY_DIR}/hicolor)
file(REMOVE_RECURSE ${hicolor})
foreach(size IN LISTS sizes)
    set(png ${hicolor}/${size}/apps/pocketlaunch.png)
    file(MAKE_DIRECTORY ${hicolor}/${size}/apps)
    execute_process(COMMAND ${POCKETLAUNCH_ICOTOOL} --extract --index=${index_${size}}
                            --output=${png} ${icon}
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
            COMPONENT launcher)
endforeach()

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
