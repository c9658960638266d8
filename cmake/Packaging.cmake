# Installing on Linux and the Debian package (cpack -G DEB).
#
# bin/skarvel and bin/skarvel-tool come from app/ and tools/, the hicolor
# icons from assets/. Here: the sample collection with a copy of the program
# inside it, and the desktop entry that starts that copy.
#
# The program shows the catalogue that lies beside its own executable and
# opens the names in it from its current directory. bin/skarvel therefore has
# no catalogue of its own; what a menu entry can show is a collection with the
# program in it. The sample collection is installed as one (with its program,
# so under lib/, not share/), and the desktop entry starts it from there.
# `skarvel-tool new` copies bin/skarvel into each new collection and writes the
# button pictures it carries, so nothing else is needed for it.
include_guard(GLOBAL)

set(SKARVEL_SAMPLE_DESTINATION lib/skarvel/sample)
set(SKARVEL_PACKAGE_MAINTAINER "Skarvel maintainers <skarvel@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

install(DIRECTORY ${PROJECT_SOURCE_DIR}/sample/collection/
        DESTINATION ${SKARVEL_SAMPLE_DESTINATION}
        USE_SOURCE_PERMISSIONS)
install(TARGETS skarvel RUNTIME DESTINATION ${SKARVEL_SAMPLE_DESTINATION})
# The portable program, when it has been built, in place of this build: the
# installed program and the sample's copy then start on any machine, and
# skarvel-tool new copies it into new collections.
# The file this build installed there goes first: file(INSTALL) skips a
# source whose time matches the destination's to the second, and the
# stripped program can be stamped in the same second the portable one was made.
foreach(destination bin ${SKARVEL_SAMPLE_DESTINATION})
  install(CODE "
    if(EXISTS \"${SKARVEL_PORTABLE_PROGRAM}\")
      file(REMOVE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/skarvel\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE PROGRAM FILES \"${SKARVEL_PORTABLE_PROGRAM}\")
    endif()")
endforeach()
# The Windows programs, when they have been built: skarvel-tool new lays out
# skarvel.exe beside the Linux program, so a collection made from the package
# starts on both systems, and the sample carries it as such a collection does.
# Plain files: Linux does not run them.
install(CODE "
  foreach(exe skarvel.exe skarvel-tool.exe)
    if(EXISTS \"${SKARVEL_WINDOWS_BUILD}/\${exe}\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/skarvel/windows\" TYPE FILE
           FILES \"${SKARVEL_WINDOWS_BUILD}/\${exe}\")
    endif()
  endforeach()
  if(EXISTS \"${SKARVEL_WINDOWS_BUILD}/skarvel.exe\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${SKARVEL_SAMPLE_DESTINATION}\" TYPE FILE
         FILES \"${SKARVEL_WINDOWS_BUILD}/skarvel.exe\")
  endif()")
# lintian then finds the libraries it carries (packaging/lintian-overrides
# says why that is meant).
install(CODE "
  if(EXISTS \"${SKARVEL_PORTABLE_PROGRAM}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/lintian/overrides\" TYPE FILE
         FILES \"${PROJECT_SOURCE_DIR}/packaging/lintian-overrides\" RENAME skarvel)
  endif()")

# The entry names the sample's folder absolutely, which is known only when
# installing: under /usr for the package, under --prefix for cmake --install.
set(desktop_in ${PROJECT_SOURCE_DIR}/packaging/skarvel.desktop.in)
set(desktop_out ${PROJECT_BINARY_DIR}/packaging/skarvel.desktop)
install(CODE "
  set(sample_dir \"\${CMAKE_INSTALL_PREFIX}/${SKARVEL_SAMPLE_DESTINATION}\")
  configure_file(\"${desktop_in}\" \"${desktop_out}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\" TYPE FILE FILES \"${desktop_out}\")
")

# Manual pages and the changelog, compressed as Debian keeps them (-n: no
# name or time inside, so every build gives the same bytes).
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
foreach(doc man/skarvel.1 man/skarvel-tool.1 changelog)
  get_filename_component(doc_name ${doc} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_dir}/${doc})
  execute_process(COMMAND gzip -9nc ${packaging_dir}/${doc}
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/${doc_name}.gz RESULT_VARIABLE gzip_status)
  if(NOT gzip_status EQUAL 0)
    message(FATAL_ERROR "gzip ${doc}: ${gzip_status}")
  endif()
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/packaging/skarvel.1.gz ${PROJECT_BINARY_DIR}/packaging/skarvel-tool.1.gz
        DESTINATION share/man/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/skarvel)

# The copyright file, in Debian's machine-readable format. Its licence
# texts are cut from COPYING and from the carried fonts' licence file, so
# the tree and the package say the same: the text from FROM up to UNTIL
# (or the end), each line indented by one space and an empty one written
# " .".
function(skarvel_copyright_text out file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FROM;UNTIL" "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  foreach(marker FROM UNTIL)
    if(DEFINED arg_${marker})
      string(FIND "${text}" "${arg_${marker}}" at)
      if(at LESS 0)
        message(FATAL_ERROR "${file} no longer holds \"${arg_${marker}}\"")
      elseif(marker STREQUAL "FROM")
        string(SUBSTRING "${text}" ${at} -1 text)
      else()
        string(SUBSTRING "${text}" 0 ${at} text)
      endif()
    endif()
  endforeach()
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  # Twice: a match takes the newline that begins the next empty line.
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
skarvel_copyright_text(SKARVEL_COPYING_TEXT ${PROJECT_SOURCE_DIR}/COPYING
                       FROM "The maintainers have not chosen" UNTIL "The fonts built into")
skarvel_copyright_text(SKARVEL_FONT_LICENCE_TEXT ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-fonts.txt
                       FROM "This Font Software is licensed")
# The portable program carries its libraries linked in; their copyright
# files come with it (LIBRARIES.txt beside it, written by
# scripts/build-portable.sh) and are installed as copyright-libraries, which
# the copyright file's header then names. The choice is made when
# installing, as for the program itself.
set(SKARVEL_LIBRARIES_COMMENT "")
configure_file(${packaging_dir}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
string(JOIN "\n" SKARVEL_LIBRARIES_COMMENT ""
  " ."
  " usr/bin/skarvel and usr/lib/skarvel/sample/skarvel are the portable build,"
  " which has the libraries it uses linked in. Which libraries, from which"
  " Debian packages, and each one's copyright file: copyright-libraries, beside"
  " this file.")
configure_file(${packaging_dir}/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright-portable @ONLY)
get_filename_component(portable_dir "${SKARVEL_PORTABLE_PROGRAM}" DIRECTORY)
set(SKARVEL_PORTABLE_NOTICES "${portable_dir}/LIBRARIES.txt")
install(CODE "
  set(doc \"\${CMAKE_INSTALL_PREFIX}/share/doc/skarvel\")
  if(EXISTS \"${SKARVEL_PORTABLE_PROGRAM}\")
    if(NOT EXISTS \"${SKARVEL_PORTABLE_NOTICES}\")
      message(FATAL_ERROR \"${SKARVEL_PORTABLE_NOTICES} is missing: sh scripts/build-portable.sh writes it beside the program\")
    endif()
    file(INSTALL DESTINATION \"\${doc}\" TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/copyright-portable\" RENAME copyright)
    file(INSTALL DESTINATION \"\${doc}\" TYPE FILE FILES \"${SKARVEL_PORTABLE_NOTICES}\" RENAME copyright-libraries)
    # The sample collection carries them beside its program, as a new one does.
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${SKARVEL_SAMPLE_DESTINATION}\" TYPE FILE
         FILES \"${SKARVEL_PORTABLE_NOTICES}\")
  else()
    file(INSTALL DESTINATION \"\${doc}\" TYPE FILE FILES \"${PROJECT_BINARY_DIR}/packaging/copyright\")
  endif()")

# ---- the Debian package --------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Skarvel")
set(CPACK_PACKAGE_CONTACT "${SKARVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser for a software collection shipped on a disc")
# Debian wants the long description in lines of under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Skarvel shows a collection of game demos, shareware, patches, programs and"
  "videos, described by INI files beside the program, in one window: five"
  "category buttons, a list of up to eight entries, the entry's details and"
  "screenshot, and a button that opens its installer, video or web page"
  "through the desktop."
  ""
  "The package holds the program, a sample collection that the menu entry"
  "starts, and skarvel-tool, which lays out a new collection (skarvel-tool new)"
  "and checks one (skarvel-tool check).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKARVEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The fonts stand in for Arial and MS Sans Serif; xdg-open opens the targets.
# Wine only matters for collections that name Windows installers.
# The program opens fontconfig by soname when it first needs the system's
# fonts (it carries the window's own), so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, xdg-utils, libfontconfig1")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
# The libraries the programs link, with the versions this machine has, found
# by dpkg-shlibdeps (dpkg-dev, part of build-essential).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
