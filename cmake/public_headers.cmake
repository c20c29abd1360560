# The headers a user of the library includes, and nothing else: they are copied with the
# generated pocketlaunch/version.h into one include folder, which is what the libraries offer
# their users (in the build tree and, installed, under include/pocketlaunch). Internal headers
# stay in the source tree, seen only by the project's own code.
set(POCKETLAUNCH_PUBLIC_HEADERS
    support/files/text.h
    support/files/paths.h
    support/files/file_access.h
    support/files/error_box.h
    support/files/error_log.h
    support/files/pack_directory.h
    support/settings/settings_cache.h
    support/settings/settings_reader.h
    support/settings/settings_writer.h
    support/image/image.h
    support/image/tga_image.h
    support/image/jpeg_image.h
    support/image/pixel_transfer.h
    support/image/picture_bitmap.h
)
# The types and calls of the platform the public headers use (HWND, HBITMAP, ...).
set(POCKETLAUNCH_PUBLIC_PLATFORM_HEADERS
    platform/windows_ce.h
)

set(POCKETLAUNCH_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include/pocketlaunch)
# A header taken off the lists leaves the folder too.
file(GLOB_RECURSE stale RELATIVE ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR} ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/*)
list(REMOVE_ITEM stale ${POCKETLAUNCH_PUBLIC_HEADERS} ${POCKETLAUNCH_PUBLIC_PLATFORM_HEADERS}
                       pocketlaunch/version.h)
foreach(file IN LISTS stale)
    file(REMOVE ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/${file})
endforeach()
foreach(header IN LISTS POCKETLAUNCH_PUBLIC_HEADERS)
    configure_file(${PROJECT_SOURCE_DIR}/${header} ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/${header}
                   COPYONLY)
endforeach()
foreach(header IN LISTS POCKETLAUNCH_PUBLIC_PLATFORM_HEADERS)
    configure_file(${PROJECT_SOURCE_DIR}/platform/include/${header}
                   ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/${header} COPYONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in
               ${POCKETLAUNCH_PUBLIC_INCLUDE_DIR}/pocketlaunch/version.h @ONLY)
