# The Windows platform's libraries (included by toolkit/CMakeLists.txt):
# pictures through WIC and GDI, text through GDI, real windows through USER32
# (backend*), and the factory that hands them to the program.
file(GLOB media_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/media/*.cpp)
# GDI plays metafiles here; our player (media/emf_*.cpp) draws with
# FreeType, which the Windows build does not have.
list(FILTER media_sources EXCLUDE REGEX "/emf_(player|raster)\\.cpp$")
list(APPEND media_sources ${CMAKE_CURRENT_SOURCE_DIR}/win32/com.cpp ${CMAKE_CURRENT_SOURCE_DIR}/win32/wic.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/win32/gif.cpp ${CMAKE_CURRENT_SOURCE_DIR}/win32/metafile.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/win32/text.cpp)
add_library(skarvel_media STATIC ${media_sources})
# COM (ole32) is loaded when first needed (win32/com.cpp), not linked.
target_link_libraries(skarvel_media PUBLIC skarvel_toolkit PRIVATE windowscodecs gdi32 uuid)
file(GLOB win32_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/backend*.cpp)
if(win32_sources)
  # The scale factor's rules are the Linux backend's (plain C++, no SDL).
  list(APPEND win32_sources ${CMAKE_CURRENT_SOURCE_DIR}/sdl/backend_scale.cpp)
  add_library(skarvel_win32 STATIC ${win32_sources})
  # COM for the windows told to screen readers (win32/backend_accessibility.cpp,
  # which loads oleacc and oleaut32 itself when a client first asks).
  target_link_libraries(skarvel_win32 PUBLIC skarvel_toolkit skarvel_media PRIVATE user32 gdi32 uuid)
  add_library(skarvel_platform STATIC ${CMAKE_CURRENT_SOURCE_DIR}/win32/platform.cpp)
  target_link_libraries(skarvel_platform PUBLIC skarvel_toolkit skarvel_media PRIVATE skarvel_win32)
endif()
