# The Windows start-up benchmark's programs (bench/startup-windows.sh): the
# program leaving after its first frame, and the plain Win32 floor.
add_executable(skarvel_first_frame WIN32 ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(skarvel_first_frame PRIVATE skarvel_program skarvel_platform skarvel_assets)
target_compile_definitions(skarvel_first_frame PRIVATE SKARVEL_EXIT_AFTER_FIRST_FRAME)
# The same manifest as the program's: the same DPI and long-path settings.
target_sources(skarvel_first_frame PRIVATE ${PROJECT_SOURCE_DIR}/app/skarvel.rc)
target_include_directories(skarvel_first_frame PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/assets/icons;${PROJECT_SOURCE_DIR}/app;${PROJECT_BINARY_DIR}/app>)
add_executable(skarvel_floor WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32_floor.cpp)
target_link_libraries(skarvel_floor PRIVATE ole32 windowscodecs gdi32 user32)
target_link_options(skarvel_floor PRIVATE -municode)
target_sources(skarvel_floor PRIVATE ${PROJECT_SOURCE_DIR}/app/skarvel-tool.rc)
target_include_directories(skarvel_floor PRIVATE
  $<$<COMPILE_LANGUAGE:RC>:${PROJECT_SOURCE_DIR}/app;${PROJECT_BINARY_DIR}/app>)
# Both print their marks on the way to the first frame when the benchmark asks.
target_compile_definitions(skarvel_first_frame PRIVATE SKARVEL_START_MARKS)
target_compile_definitions(skarvel_floor PRIVATE SKARVEL_START_MARKS)
