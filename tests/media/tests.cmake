# SIGTERM and SIGINT end the real program even while a read is stuck.
add_library(stall_read MODULE ${CMAKE_CURRENT_LIST_DIR}/stall_read.c)
target_link_libraries(stall_read PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(stall_read PROPERTIES PREFIX "")
# Not instrumented: it stands in for the system's read beneath the program,
# and under the sanitizers it is preloaded ahead of their runtime
# (end_at_once.sh tells the runtime so).
target_compile_options(stall_read PRIVATE -fno-sanitize=all)
add_test(NAME media.end_at_once
  COMMAND sh ${PROJECT_SOURCE_DIR}/tests/with-display.sh -s "-screen 0 1024x768x24" sh ${CMAKE_CURRENT_LIST_DIR}/end_at_once.sh
          $<TARGET_FILE:skarvel> $<TARGET_FILE:stall_read> ${PROJECT_SOURCE_DIR}/sample/collection)
set_tests_properties(media.end_at_once PROPERTIES LABELS media TIMEOUT 120)
