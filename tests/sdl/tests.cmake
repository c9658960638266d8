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
# Leaving the window with the button held.
add_test(NAME sdl.x11_drag
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_drag.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
set_tests_properties(sdl.x11_drag PROPERTIES LABELS sdl TIMEOUT 120)
# A work area smaller than the browser and the big picture: a small screen,
# and panels (openbox's margins) taking most of a large one.
add_test(NAME sdl.x11_small_screen
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 640x400x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_small_area.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
add_test(NAME sdl.x11_small_work_area
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_small_area.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection
          "<margins><top>100</top><bottom>300</bottom><left>200</left><right>200</right></margins>")
# ... and one smaller than the picture window's frame.
add_test(NAME sdl.x11_tiny_work_area
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_small_area.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection
          "<margins><top>379</top><bottom>379</bottom><left>507</left><right>507</right></margins>")
set_tests_properties(sdl.x11_small_screen sdl.x11_small_work_area sdl.x11_tiny_work_area PROPERTIES LABELS sdl TIMEOUT 120)
# A cursor theme missing or broken: X's own cursors stand in.
pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET x11 xfixes)
add_executable(cursor_image ${CMAKE_CURRENT_LIST_DIR}/cursor_image.c)
target_link_libraries(cursor_image PRIVATE PkgConfig::XFIXES)
foreach(case empty missing broken)
  add_test(NAME sdl.x11_cursor_theme_${case}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/x11_cursor_theme.sh
            $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection $<TARGET_FILE:cursor_image> ${case})
  set_tests_properties(sdl.x11_cursor_theme_${case} PROPERTIES LABELS sdl TIMEOUT 120)
endforeach()
