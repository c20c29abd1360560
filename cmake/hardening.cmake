# The hardening Debian builds its own packages with: stack protector, fortified libc calls,
# format-string errors, full RELRO with immediate binding, position-independent executables.
# ELF targets only. _FORTIFY_SOURCE needs an optimised build and misleads the sanitizers, so
# Debug, sanitizer and fuzzing builds go without it.
option(POCKETLAUNCH_HARDEN "Build with Debian's hardening flags" ${PROJECT_IS_TOP_LEVEL})
if(NOT POCKETLAUNCH_HARDEN OR WIN32 OR APPLE)
    return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT POCKETLAUNCH_SANITIZE AND NOT POCKETLAUNCH_BUILD_FUZZ)
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
