# The program's own Wayland backend (the Linux platform's): the parts that
# need no compositor.
if(TARGET skarvel_wayland)
  add_executable(test_wayland ${CMAKE_CURRENT_LIST_DIR}/key_names_test.cpp)
  target_link_libraries(test_wayland PRIVATE skarvel_wayland GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_wayland DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wayland)
endif()

# The program on a Wayland display: a headless sway, compared with its frame
# on the X display the test runs on, and used through the compositor's seat.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT IMPORTED_TARGET wayland-client)
if(WAYLAND_CLIENT_FOUND)
  add_executable(wayland-pointer ${CMAKE_CURRENT_LIST_DIR}/pointer.c)
  target_link_libraries(wayland-pointer PRIVATE PkgConfig::WAYLAND_CLIENT)
  add_test(NAME wayland.window
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24"
            python3 ${CMAKE_CURRENT_LIST_DIR}/window_test.py $<TARGET_FILE:skarvel> $<TARGET_FILE:wayland-pointer>
            ${PROJECT_SOURCE_DIR}/sample/collection ${SKARVEL_PORTABLE_PROGRAM})
  # Alone: beside the other real-window tests, its display and compositor
  # made theirs miss their windows on a loaded machine.
  set_tests_properties(wayland.window PROPERTIES LABELS "wayland;runtime" TIMEOUT 180 RUN_SERIAL TRUE)
  # A compositor that draws no frames (weston, as GNOME): libdecor's.
  find_program(SKARVEL_WESTON weston)
  if(SKARVEL_WESTON)
    add_test(NAME wayland.frames
      COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24"
              python3 ${CMAKE_CURRENT_LIST_DIR}/frames_test.py $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
    set_tests_properties(wayland.frames PROPERTIES LABELS "wayland;runtime" TIMEOUT 120 RUN_SERIAL TRUE)
  else()
    message(WARNING "weston not found (scripts/setup-debian.sh installs it): the Wayland frames test is left out")
  endif()
else()
  message(WARNING "wayland-client not found (scripts/setup-debian.sh installs it): the Wayland test is left out")
endif()
