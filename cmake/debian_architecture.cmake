# POCKETLAUNCH_DEBIAN_ARCHITECTURE: the Debian architecture of the programs built, which the
# packages carry. A cross build's toolchain names it; a native build asks dpkg, where there is one.
include_guard(GLOBAL)
if(NOT POCKETLAUNCH_DEBIAN_ARCHITECTURE AND NOT WIN32)
    execute_process(COMMAND dpkg --print-architecture
                    OUTPUT_VARIABLE POCKETLAUNCH_DEBIAN_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
