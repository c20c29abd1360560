# The Windows build's libraries (libjpeg-turbo, GoogleTest) are cross-built once per machine by
# scripts/build-windows-deps.sh under build/windows-deps, where the toolchain file looks for them.
# Configuring never builds them itself.
if(NOT EXISTS ${POCKETLAUNCH_WINDOWS_DEPS}/.done)
    message(FATAL_ERROR "The Windows libraries are not built in ${POCKETLAUNCH_WINDOWS_DEPS}. "
                        "Run ./scripts/build-windows-deps.sh (after "
                        "sudo ./scripts/setup.sh windows), then configure again.")
endif()
