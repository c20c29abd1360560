# cmake -DICON=file.ico -DOUTPUT=folder -P icon_images.cmake: writes every size in the icon,
# taken at its greatest colour depth, as OUTPUT/<w>x<h>/apps/pocketlaunch.png (the hicolor
# theme's layout). Run at build time by the install rules.
find_program(ICOTOOL icotool)
if(NOT ICOTOOL)
    message(FATAL_ERROR "icotool not found: install icoutils (sudo ./scripts/setup.sh package)")
endif()
execute_process(COMMAND ${ICOTOOL} --list ${ICON} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "--index=[0-9]+ --width=[0-9]+ --height=[0-9]+ --bit-depth=[0-9]+"
       entries "${listing}")
set(sizes "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "--index=([0-9]+) --width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+)"
           _ "${entry}")
    set(size ${CMAKE_MATCH_2}x${CMAKE_MATCH_3})
    if(NOT DEFINED depth_${size} OR CMAKE_MATCH_4 GREATER depth_${size})
        set(depth_${size} ${CMAKE_MATCH_4})
        set(index_${size} ${CMAKE_MATCH_1})
    endif()
    list(APPEND sizes ${size})
endforeach()
list(REMOVE_DUPLICATES sizes)
if(NOT sizes)
    message(FATAL_ERROR "No images found in ${ICON}")
endif()
file(REMOVE_RECURSE ${OUTPUT})
foreach(size IN LISTS sizes)
    file(MAKE_DIRECTORY ${OUTPUT}/${size}/apps)
    execute_process(COMMAND ${ICOTOOL} --extract --index=${index_${size}}
                            --output=${OUTPUT}/${size}/apps/pocketlaunch.png ${ICON}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
