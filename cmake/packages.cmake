# Packages made by cpack from the install rules: on Linux a .deb per part (pocketlaunch with the
# launcher, pocketlaunch-dev with the library) and one .tar.gz of everything.
set(POCKETLAUNCH_PACKAGE_GENERATORS "DEB;TGZ" CACHE STRING
    "cpack generators (the Windows build packs its program folder as ZIP)")

set(CPACK_GENERATOR ${POCKETLAUNCH_PACKAGE_GENERATORS})
set(CPACK_PACKAGE_NAME pocketlaunch)
set(CPACK_PACKAGE_VENDOR "pocketlaunch developers")
set(CPACK_PACKAGE_CONTACT "pocketlaunch developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_COMPONENTS_ALL launcher development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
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
