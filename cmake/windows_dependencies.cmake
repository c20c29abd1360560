# The Windows build's libraries (libjpeg-turbo, GoogleTest) are cross-built once per machine
# under build/windows-deps, where the toolchain file looks for them.
if(NOT EXISTS ${POCKETLAUNCH_WINDOWS_DEPS}/.done)
    message(STATUS "Cross-building libjpeg-turbo and GoogleTest for Windows (once)")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-windows-deps.sh
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Building the Windows libraries failed")
    endif()
endif()
