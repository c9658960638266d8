# skarvel-tool check and new, driven from the shell as a collection's author
# runs them. Each case of check_cases.sh is a test of its own.
set(check_cases
  sample_clean scenario_known missing_files missing_section uncounted_values none_misspelt
  cut_values pictures buttons targets programs characters bounded text layout encodings catalogue_folder lines line_ends)
foreach(case IN LISTS check_cases)
  add_test(NAME tools.check.${case}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/check_cases.sh $<TARGET_FILE:skarvel-tool>
            ${PROJECT_SOURCE_DIR}/sample/collection ${PROJECT_SOURCE_DIR}/tests/data/scenarios/collection ${case})
  set_tests_properties(tools.check.${case} PROPERTIES LABELS tools TIMEOUT 60)
endforeach()

add_test(NAME tools.new
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/new_cases.sh $<TARGET_FILE:skarvel-tool> $<TARGET_FILE:skarvel>
          ${SKARVEL_PORTABLE_PROGRAM})
set_tests_properties(tools.new PROPERTIES LABELS tools TIMEOUT 60)

foreach(case IN ITEMS sheet_sample sheet_bad image_sample image_refuses outputs_refused)
  add_test(NAME tools.${case}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/sheet_image_cases.sh $<TARGET_FILE:skarvel-tool>
            ${PROJECT_SOURCE_DIR}/sample/collection ${case})
  set_tests_properties(tools.${case} PROPERTIES LABELS tools TIMEOUT 120)
endforeach()

foreach(case IN ITEMS fills_slots pictures full values refusals author_path)
  add_test(NAME tools.add.${case}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/add_cases.sh $<TARGET_FILE:skarvel-tool> ${case})
  set_tests_properties(tools.add.${case} PROPERTIES LABELS tools TIMEOUT 120)
endforeach()

foreach(case IN ITEMS round_trip spreadsheet bad_tables)
  add_test(NAME tools.table.${case}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/table_cases.sh $<TARGET_FILE:skarvel-tool>
            ${PROJECT_SOURCE_DIR}/sample/collection ${case})
  set_tests_properties(tools.table.${case} PROPERTIES LABELS tools TIMEOUT 120)
endforeach()

add_test(NAME tools.fix COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/fix_cases.sh $<TARGET_FILE:skarvel-tool>)
set_tests_properties(tools.fix PROPERTIES LABELS tools TIMEOUT 120)
