# The program in a real window on a virtual display, driven by xdotool.
foreach(case real_window:tests/data/scenarios/collection sample_window:sample/collection)
  string(REPLACE ":" ";" fields ${case})
  list(GET fields 0 name)
  list(GET fields 1 collection)
  add_test(NAME e2e.${name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/${name}.sh
            $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/${collection})
  set_tests_properties(e2e.${name} PROPERTIES LABELS e2e TIMEOUT 120)
endforeach()
# On a desktop: openbox on a screen large enough for the window at twice the scale.
add_test(NAME e2e.desktop_window
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1920x1200x24" sh ${CMAKE_CURRENT_LIST_DIR}/desktop_window.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
set_tests_properties(e2e.desktop_window PROPERTIES LABELS e2e TIMEOUT 180)
