# The monkey run over the hostile collection (monkey.sh). Under the
# sanitizers freed memory waits in a quarantine of 16 MB before it is reused,
# so the memory samples may differ by that much more.
add_test(NAME hostile.monkey
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/monkey.sh $<TARGET_FILE:skarvel-tool> ${PROJECT_SOURCE_DIR})
set_tests_properties(hostile.monkey PROPERTIES LABELS hostile TIMEOUT 1200)
if(SKARVEL_SANITIZE)
  set_tests_properties(hostile.monkey PROPERTIES ENVIRONMENT "MONKEY_RSS_SLACK_KB=24576")
endif()
