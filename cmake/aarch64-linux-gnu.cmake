# Cross-builds for 64-bit ARM Linux with Debian's aarch64 compilers and the :arm64 libraries.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(POCKETLAUNCH_CROSS_TRIPLET aarch64-linux-gnu)
set(POCKETLAUNCH_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
