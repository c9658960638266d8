# The Linux platform's libraries (included by toolkit/CMakeLists.txt).
# Fonts and picture decoding, shared by both backends: the header checks,
# resizers and metafile player of every platform (media/), Linux's decoders
# and text (linux/). GIF goes through giflib (linked: it is small and has no
# dependencies); metafiles through our own player, drawing with FreeType.
file(GLOB media_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/media/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/linux/*.cpp)
# The core's system calls and the factory are built elsewhere.
list(FILTER media_sources EXCLUDE REGEX "/(desktop_open|pixel_memory|platform)\\.cpp$")
add_library(skarvel_media STATIC ${media_sources})
# Text: FreeType, and the fonts the program carries; fontconfig is opened at
# run time (toolkit/linux/fontconfig.h), so only its header is needed here. PNG: libpng, which FreeType links anyway.
# GIF: CMake's own finder (giflib ships no pkg-config file); a static build
# points GIF_LIBRARY at libgif.a.
find_package(GIF 5 REQUIRED)
skarvel_pkg_library(FREETYPE freetype2)
skarvel_pkg_library(PNG libpng)
# fontconfig's header, and dlopen for it (toolkit/linux/fontconfig.h).
add_library(skarvel_fontconfig_header INTERFACE)
target_include_directories(skarvel_fontconfig_header INTERFACE ${FONTCONFIG_INCLUDE_DIRS})
target_link_libraries(skarvel_fontconfig_header INTERFACE ${CMAKE_DL_LIBS})
target_link_libraries(skarvel_media PUBLIC skarvel_toolkit
  PRIVATE PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::TURBOJPEG PkgConfig::JPEG
          PkgConfig::PNG GIF::GIF skarvel_fontconfig_header skarvel_fonts)

# Real windows on X11. Xlib for what SDL does not tell the window manager (owner, icon name).
skarvel_pkg_library(X11 x11 SHARED)
file(GLOB sdl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/backend*.cpp)
add_library(skarvel_sdl STATIC ${sdl_sources})
target_link_libraries(skarvel_sdl PUBLIC skarvel_toolkit skarvel_media PRIVATE PkgConfig::SDL2 PkgConfig::X11 ${CMAKE_DL_LIBS})

include(${CMAKE_CURRENT_SOURCE_DIR}/wayland/wayland.cmake)

# The factory that hands them to the program.
add_library(skarvel_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/linux/platform.cpp)
target_link_libraries(skarvel_platform PUBLIC skarvel_toolkit skarvel_media PRIVATE skarvel_wayland skarvel_sdl
  PkgConfig::SDL2)
