# Read by cpack once per generator. An archive is unpacked anywhere, so its pocketlaunch.pc
# finds its prefix from its own place; a .deb's names the prefix it installs to.
if(CPACK_GENERATOR MATCHES "^(TGZ|TXZ|TBZ2|ZIP|7Z)$")
    set(ENV{POCKETLAUNCH_RELOCATABLE_PC} 1)
else()
    unset(ENV{POCKETLAUNCH_RELOCATABLE_PC})
endif()
