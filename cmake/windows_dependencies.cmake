# The Windows build's libraries (libjpeg-turbo, GoogleTest) are cross-built once per machine by
# scripts/build-windows-deps.sh into the prefix that POCKETLAUNCH_WINDOWS_DEPS names (the
# windows preset gives build/windows-deps/prefix, which the script links to the machine's copy in
# the user's cache folder), which joins the toolchain's search roots.
# Configuring never builds them itself.
set(POCKETLAUNCH_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries cross-built for Windows")
if(NOT EXISTS "${POCKETLAUNCH_WINDOWS_DEPS}/.done")
    message(FATAL_ERROR "The Windows libraries are not built in '${POCKETLAUNCH_WINDOWS_DEPS}'. "
                        "Run ./scripts/build-windows-deps.sh (after "
                        "sudo ./scripts/setup.sh windows), then configure with the windows preset.")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${POCKETLAUNCH_WINDOWS_DEPS})

