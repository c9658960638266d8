# The program in a real window on a virtual display, driven by xdotool.
add_test(NAME e2e.real_window
  COMMAND xvfb-run -a -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/real_window.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
set_tests_properties(e2e.real_window PROPERTIES LABELS e2e TIMEOUT 120)
