# Linux and other POSIX systems: system calls, and X11's keyboard.
find_package(PkgConfig REQUIRED)
# The X11 connection Qt opens, for the keyboard's warm-up and the program's end.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

set(platform_sources
    ${CMAKE_CURRENT_LIST_DIR}/posix_copy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_files.h
    ${CMAKE_CURRENT_LIST_DIR}/posix_desktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_kept_folders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_links.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_moves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_new_content.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_processors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_io.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_restore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_sync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_trash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_trash_place.cpp
    ${CMAKE_CURRENT_LIST_DIR}/posix_trash_writer.cpp
)
set(platform_libraries PkgConfig::XCB)
