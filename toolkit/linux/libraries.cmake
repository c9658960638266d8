# The Linux platform's libraries (included by toolkit/CMakeLists.txt).
# Fonts and picture decoding, shared by both backends: the header checks and
# resizers of every platform (media/), Linux's decoders and text (linux/). GIF goes through
# giflib (linked: it is small and has no dependencies); metafiles through libemf2svg and librsvg, and libuemf checks EMF
# records and writes those of a converted WMF. Those libraries are opened when
# the first such picture is shown, not linked (toolkit/linux/libraries.h
# says why): only their headers are needed here. libemf2svg and libuemf ship
# no pkg-config file.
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
pkg_check_modules(RSVG REQUIRED librsvg-2.0 cairo)
find_path(EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
find_path(UEMF_INCLUDE_DIR uemf.h REQUIRED)
# What the metafile decoder needs, for every build of the media sources: the
# headers, and dlopen.
add_library(skarvel_metafile_libs INTERFACE)
target_include_directories(skarvel_metafile_libs INTERFACE ${FONTCONFIG_INCLUDE_DIRS} ${RSVG_INCLUDE_DIRS} ${EMF2SVG_INCLUDE_DIR} ${UEMF_INCLUDE_DIR})
target_compile_options(skarvel_metafile_libs INTERFACE ${RSVG_CFLAGS_OTHER})
target_link_libraries(skarvel_metafile_libs INTERFACE ${CMAKE_DL_LIBS})
target_link_libraries(skarvel_media PUBLIC skarvel_toolkit
  PRIVATE PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::TURBOJPEG PkgConfig::JPEG
          PkgConfig::PNG GIF::GIF skarvel_metafile_libs skarvel_fonts)

# Real windows. Xlib for what SDL does not tell the window manager (owner, icon name).
skarvel_pkg_library(X11 x11 SHARED)
file(GLOB sdl_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/backend*.cpp)
add_library(skarvel_sdl STATIC ${sdl_sources})
target_link_libraries(skarvel_sdl PUBLIC skarvel_toolkit skarvel_media PRIVATE PkgConfig::SDL2 PkgConfig::X11 ${CMAKE_DL_LIBS})

# The factory that hands them to the program.
add_library(skarvel_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/linux/platform.cpp)
target_link_libraries(skarvel_platform PUBLIC skarvel_toolkit skarvel_media PRIVATE skarvel_sdl PkgConfig::SDL2)
