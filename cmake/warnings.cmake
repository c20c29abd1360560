# Warnings for everything the project compiles itself; errors when POCKETLAUNCH_WERROR is on
# (our own builds and CI), never for a project that merely adds this tree.
function(pocketlaunch_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(POCKETLAUNCH_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
