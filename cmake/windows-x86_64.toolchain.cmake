# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the -posix thread model, which
# std::mutex and GoogleTest need): the compilers, and where libraries and headers are found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(POCKETLAUNCH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${POCKETLAUNCH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POCKETLAUNCH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${POCKETLAUNCH_MINGW}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Libraries and headers come from the roots the caller names in CMAKE_FIND_ROOT_PATH (libraries
# cross-built for Windows) and the mingw-w64 system root; programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${POCKETLAUNCH_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
