# The Linux platform, for the top CMakeLists.txt: SDL windows on X11 and
# Wayland (toolkit/sdl/), and toolkit/linux/'s decoders, text and opener.
include(cmake/Libraries.cmake)
skarvel_pkg_library(SDL2 sdl2)
skarvel_pkg_library(TURBOJPEG libturbojpeg)
# The libjpeg API of the same library, for decoding only part of a picture.
skarvel_pkg_library(JPEG libjpeg)
skarvel_pkg_library(FONTCONFIG fontconfig)

# The file and system calls (catalogue/native/), and those the toolkit's core
# makes (the opener, the pages of large pictures): the system's own calls only.
set(SKARVEL_NATIVE_SOURCES ${PROJECT_SOURCE_DIR}/catalogue/native/posix.cpp
    ${PROJECT_SOURCE_DIR}/catalogue/native/posix_system.cpp)
set(SKARVEL_NATIVE_LIBRARIES)
set(SKARVEL_SYSTEM_SOURCES ${PROJECT_SOURCE_DIR}/toolkit/linux/desktop_open.cpp
    ${PROJECT_SOURCE_DIR}/toolkit/linux/pixel_memory.cpp)
set(SKARVEL_SYSTEM_LIBRARIES)
