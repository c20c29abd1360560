# Windows programs link statically, so that the program folder needs no DLLs; release ones carry
# no symbols, since the program folder is what users copy.
set(program "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>")
add_link_options("$<${program}:-static>" "$<$<AND:${program},$<CONFIG:Release,MinSizeRel>>:-s>")
unset(program)
