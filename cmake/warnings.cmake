# Warnings for everything the project compiles itself; errors when POCKETLAUNCH_WERROR is on
# (our own builds and CI), never for a project that merely adds this tree. The format warnings
# catch a text passed where a printf format belongs (logPrintf(text)).
set(POCKETLAUNCH_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wformat=2 -Wformat-security)
function(pocketlaunch_warnings target)
    target_compile_options(${target} PRIVATE ${POCKETLAUNCH_WARNING_FLAGS})
    if(POCKETLAUNCH_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
