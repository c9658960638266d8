# Scenario tests: each tests/scenarios/NAME.script is played by
# `skarvel-tool replay` on the scenario collection and its output compared
# with NAME.expected.
file(GLOB scenario_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.script)
foreach(script ${scenario_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME scenario.${name}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_scenario.sh $<TARGET_FILE:skarvel-tool> ${script}
            ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection)
  set_tests_properties(scenario.${name} PROPERTIES LABELS scenario TIMEOUT 60)
endforeach()
