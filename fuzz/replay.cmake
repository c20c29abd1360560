# Replays the inputs that once made a fuzz target fail (tests/data/fuzz-regressions/<target>)
# and the seeds (fuzz/corpus/<target>, the pictures of tests/data) through the target's checks, as ordinary tests
# built by any compiler: a fault that comes back fails the test suite, not only a fuzzer.
include(${PROJECT_SOURCE_DIR}/fuzz/targets.cmake)

set(fuzz_replay_seeds_tga tests/data/tga tests/data/tga/peer tests/data/damaged)
set(fuzz_replay_seeds_jpeg tests/data/jpeg tests/data/damaged)
set(fuzz_replay_seeds_picture_bitmap ${fuzz_replay_seeds_tga} tests/data/jpeg)

foreach(target IN LISTS POCKETLAUNCH_FUZZ_TARGETS)
    set(inputs "")
    foreach(folder tests/data/fuzz-regressions/${target} fuzz/corpus/${target}
                   ${fuzz_replay_seeds_${target}})
        if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
            list(APPEND inputs ${POCKETLAUNCH_TEST_ROOT}${PROJECT_SOURCE_DIR}/${folder})
        endif()
    endforeach()
    if(NOT inputs)
        continue()
    endif()
    add_executable(fuzz_replay_${target}
        ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${target}.cpp ${PROJECT_SOURCE_DIR}/fuzz/quiet_start.cpp
        ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_replay_${target} PRIVATE ${POCKETLAUNCH_FUZZ_LIBRARIES_${target}})
    target_include_directories(fuzz_replay_${target} PRIVATE ${PROJECT_SOURCE_DIR})
    pocketlaunch_warnings(fuzz_replay_${target})
    add_test(NAME fuzz_replay.${target} COMMAND fuzz_replay_${target} ${inputs})
    set_tests_properties(fuzz_replay.${target} PROPERTIES TIMEOUT 300)
endforeach()
