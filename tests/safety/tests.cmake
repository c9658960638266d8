# The program's own loop with the real opener (open_in_loop_test.cpp).
file(GLOB safety_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_safety ${safety_test_sources})
target_link_libraries(test_safety PRIVATE skarvel_program skarvel_browser skarvel_headless
                      GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_safety DISCOVERY_TIMEOUT 60 PROPERTIES LABELS safety TIMEOUT 60)
