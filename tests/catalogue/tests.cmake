# The lookup command is tested from test_catalogue itself, so that its tests
# do not wait on the rest of skarvel-tool.
if(TARGET test_catalogue)
  target_sources(test_catalogue PRIVATE ${PROJECT_SOURCE_DIR}/tools/lookup_command.cpp)
endif()
