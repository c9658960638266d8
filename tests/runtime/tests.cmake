# The program where machines differ: no display, no fonts.
add_test(NAME runtime.no_display
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/no_display.sh $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
add_test(NAME runtime.no_fonts
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/no_fonts.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
set_tests_properties(runtime.no_display runtime.no_fonts PROPERTIES LABELS runtime TIMEOUT 120)
add_test(NAME runtime.autorun COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/autorun.sh $<TARGET_FILE:skarvel-tool>)
set_tests_properties(runtime.autorun PROPERTIES LABELS runtime TIMEOUT 60)
add_test(NAME runtime.open_folder
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/open_folder.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/sample/collection)
set_tests_properties(runtime.open_folder PROPERTIES LABELS runtime TIMEOUT 120)
add_test(NAME runtime.long_path
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" bash ${CMAKE_CURRENT_LIST_DIR}/long_path.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
set_tests_properties(runtime.long_path PROPERTIES LABELS runtime TIMEOUT 120)
add_test(NAME runtime.help
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/help.sh $<TARGET_FILE:skarvel> $<TARGET_FILE:skarvel-tool>
          ${PROJECT_SOURCE_DIR}/packaging/man)
set_tests_properties(runtime.help PROPERTIES LABELS runtime TIMEOUT 60)
