# Our own Wayland windows (toolkit/wayland/): drawn through wl_shm, no OpenGL.
# libwayland-client and libxkbcommon are opened at run time, so nothing of
# Wayland is linked; only the protocols' interface tables are built in,
# generated from their descriptions by wayland-scanner. Its "private-code"
# makes tables and nothing that calls the library, so the code works with
# every libwayland-client from 1.18 on, whichever scanner made it.
pkg_check_modules(WAYLAND_SCANNER REQUIRED wayland-scanner)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(wayland_scanner wayland-scanner wayland_scanner)
pkg_get_variable(wayland_core_dir wayland-scanner pkgdatadir)
pkg_get_variable(wayland_protocols_dir wayland-protocols pkgdatadir)
set(wayland_protocol_files
  core ${wayland_core_dir}/wayland.xml
  xdg-shell ${wayland_protocols_dir}/stable/xdg-shell/xdg-shell.xml
  xdg-decoration ${wayland_protocols_dir}/unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
set(wayland_protocol_sources)
while(wayland_protocol_files)
  list(POP_FRONT wayland_protocol_files name xml)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols/${name}.c)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols
    COMMAND ${wayland_scanner} private-code ${xml} ${out}
    DEPENDS ${xml} VERBATIM)
  list(APPEND wayland_protocol_sources ${out})
endwhile()
file(GLOB wayland_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/wayland/*.cpp)
add_library(skarvel_wayland STATIC ${wayland_sources} ${wayland_protocol_sources})
# The tables stay inside the program, apart from the library's own.
set_target_properties(skarvel_wayland PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
target_link_libraries(skarvel_wayland PUBLIC skarvel_toolkit skarvel_media PRIVATE ${CMAKE_DL_LIBS})
