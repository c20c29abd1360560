# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the -posix thread model, which
# std::mutex and GoogleTest need). Programs link statically so the program folder needs no DLLs;
# tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(POCKETLAUNCH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${POCKETLAUNCH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POCKETLAUNCH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${POCKETLAUNCH_MINGW}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Libraries cross-built for this build (libjpeg-turbo, GoogleTest) are installed under this
# prefix; the mingw-w64 system root is searched as well, the build machine never.
if(NOT POCKETLAUNCH_WINDOWS_DEPS)
    set(POCKETLAUNCH_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix)
endif()
get_filename_component(POCKETLAUNCH_WINDOWS_DEPS ${POCKETLAUNCH_WINDOWS_DEPS} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${POCKETLAUNCH_MINGW} ${POCKETLAUNCH_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest reads the emulator only from the cache.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE FILEPATH "Runs the Windows programs on this machine")

# Release programs carry no symbols: the program folder is what users copy.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
