# The program writes nothing: a read-only copy of the sample collection and
# a read-only home, a replay scenario and the real program on a virtual
# display (write_nothing.sh).
add_test(NAME readonly.write_nothing
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/write_nothing.sh $<TARGET_FILE:skarvel-tool> $<TARGET_FILE:skarvel>
          ${PROJECT_SOURCE_DIR})
set_tests_properties(readonly.write_nothing PROPERTIES LABELS readonly TIMEOUT 300)
