# Error boxes opened and closed by the hundred in a real window under load.
# Under the sanitizers freed memory waits in a quarantine of 16 MB before it
# is reused, so the memory samples may differ by that much more.
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst x11)
add_executable(skarvel_box_driver ${CMAKE_CURRENT_LIST_DIR}/box_driver.cpp)
target_link_libraries(skarvel_box_driver PRIVATE PkgConfig::XTST)
add_test(NAME stress.error_boxes
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/error_boxes.sh
          $<TARGET_FILE:skarvel> $<TARGET_FILE:skarvel_box_driver> ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
# Its burners would slow the tests beside it past their time limits.
set_tests_properties(stress.error_boxes PROPERTIES LABELS stress TIMEOUT 180 RUN_SERIAL TRUE)
if(SKARVEL_SANITIZE)
  set_tests_properties(stress.error_boxes PROPERTIES ENVIRONMENT "BOX_RSS_SLACK_KB=24576")
endif()
