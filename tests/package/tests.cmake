# The Debian package, built from this build tree into a temporary folder and
# inspected (dpkg-deb), never installed.
add_test(NAME package.deb
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/look_into_deb.sh ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND}
          ${SKARVEL_PORTABLE_PROGRAM} ${SKARVEL_WINDOWS_BUILD})
set_tests_properties(package.deb PROPERTIES LABELS package TIMEOUT 300 SKIP_RETURN_CODE 77)
