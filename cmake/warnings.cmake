# Warnings are errors for everything the project compiles itself. The format warnings catch a
# text passed where a printf format belongs (logPrintf(text)).
set(POCKETLAUNCH_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wformat=2 -Wformat-security -Werror)
function(pocketlaunch_warnings target)
    target_compile_options(${target} PRIVATE ${POCKETLAUNCH_WARNING_FLAGS})
endfunction()
