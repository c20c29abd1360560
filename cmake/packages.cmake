# Packages made by cpack from the install rules, one per part (launcher, development). On Linux a
# .deb per part and one .tar.gz of everything; on Windows a .zip per part: the program folder
# with launcher.exe, and the development kit. Programs are stripped in every package.
if(WIN32)
    set(generators ZIP)
else()
    set(generators DEB TGZ)
endif()
set(POCKETLAUNCH_PACKAGE_GENERATORS "${generators}" CACHE STRING "cpack generators")
set(POCKETLAUNCH_PACKAGE_MAINTAINER "pocketlaunch developers <maintainers@pocketlaunch.invalid>"
    CACHE STRING "The packages' maintainer, a name and an e-mail address")

set(CPACK_GENERATOR ${POCKETLAUNCH_PACKAGE_GENERATORS})
set(CPACK_PACKAGE_NAME pocketlaunch)
set(CPACK_PACKAGE_VENDOR "pocketlaunch developers")
set(CPACK_PACKAGE_CONTACT ${POCKETLAUNCH_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL launcher development)
set(CPACK_STRIP_FILES ON)
# Archives are unpacked anywhere: their pocketlaunch.pc finds its prefix from its own place.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generator.cmake)

if(WIN32)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_ARCHIVE_LAUNCHER_FILE_NAME pocketlaunch-${PROJECT_VERSION}-windows-x64)
    set(CPACK_ARCHIVE_DEVELOPMENT_FILE_NAME pocketlaunch-dev-${PROJECT_VERSION}-windows-x64)
    include(CPack)
    return()
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
include(debian_architecture)
if(POCKETLAUNCH_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${POCKETLAUNCH_DEBIAN_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${POCKETLAUNCH_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_NAME pocketlaunch)
# Each description's first line is the package's synopsis.
set(CPACK_DEBIAN_LAUNCHER_DESCRIPTION "Game launcher for a game's program folder
The launcher (/usr/libexec/pocketlaunch/launcher) is copied into a game's program folder beside
the game's executable, install.dat. Its icon and a desktop-entry template lie in
/usr/share/pocketlaunch.")
# The runtime libraries the launcher links to, as dpkg-shlibdeps finds them. SDL2 is opened
# only to show an error box on a desktop, libxcb only to look for windows on an X display.
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LAUNCHER_PACKAGE_RECOMMENDS "libsdl2-2.0-0, libxcb1")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME pocketlaunch-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Support library of the pocketlaunch game launcher
Static libraries for program-folder files, an error log, pack archives, INI-style settings and
TGA/JPEG pictures, with their headers, a CMake package and pocketlaunch.pc.")
# Linking the static image library needs libjpeg.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libjpeg-dev")

include(CPack)
