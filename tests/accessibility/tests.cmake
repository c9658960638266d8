# The browser through the desktop's accessibility service: a private session
# bus and service, a client of it, the service stopped and started again.
add_test(NAME accessibility.atspi
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh sh ${CMAKE_CURRENT_LIST_DIR}/atspi.sh
          $<TARGET_FILE:skarvel> ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
set_tests_properties(accessibility.atspi PROPERTIES LABELS accessibility TIMEOUT 180)
