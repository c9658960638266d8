# The SDL backend needs a display: the whole test program runs on a virtual
# one of its own (24-bit, 1024 x 768, no window manager), so it neither
# depends on nor disturbs the desktop of whoever runs the tests.
file(GLOB sdl_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(sdl_test_sources)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  add_executable(test_sdl ${sdl_test_sources})
  target_link_libraries(test_sdl PRIVATE skarvel_sdl PkgConfig::SDL2 PkgConfig::X11 GTest::gtest GTest::gtest_main)
  add_test(NAME sdl.backend
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" $<TARGET_FILE:test_sdl>)
  set_tests_properties(sdl.backend PROPERTIES LABELS sdl TIMEOUT 120)
endif()
# Under a window manager: the windows' manners (title bars, stacking, fitting).
add_test(NAME sdl.x11_manners
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_manners.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
set_tests_properties(sdl.x11_manners PROPERTIES LABELS sdl TIMEOUT 120)
