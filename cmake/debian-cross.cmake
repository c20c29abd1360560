# The common part of the Linux cross builds: Debian's cross compilers for
# POCKETLAUNCH_CROSS_TRIPLET and its multiarch libraries. The programs run here through qemu,
# which the kernel starts for them (binfmt).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${POCKETLAUNCH_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${POCKETLAUNCH_CROSS_TRIPLET}-g++)

# Libraries and headers come from the multiarch folders only; programs from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${POCKETLAUNCH_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /usr/${POCKETLAUNCH_CROSS_TRIPLET} /usr)
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${POCKETLAUNCH_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
