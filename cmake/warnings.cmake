# Warnings are errors for everything the project compiles itself.
function(pocketlaunch_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wformat=2 -Wformat-security
        -Werror)
endfunction()
