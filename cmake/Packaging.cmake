# The packages a sysop installs, made by CPack from this build's install
# rules (scripts/build-packages configures a build for each):
#
# - on Debian, question_VERSION_ARCH.deb: the program in /usr/bin, its manual
#   page compressed, and the README, changelog and copyright in
#   /usr/share/doc/question, laid out as Debian's policy asks;
# - cross-built for Windows, question-VERSION-windows-x64.zip: question.exe,
#   the manual page as a text file Notepad shows (question-manual.txt, named
#   by question.exe --help) and a README.txt for Windows.
#
# Every file the packages hold is made from the sources by this build, so
# the packages say what the sources say.

set(CPACK_PACKAGE_NAME question)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "new-user questionnaire generator for Tindrake bulletin boards")
# Whoever builds the packages to hand them on puts their own name here.
set(QUESTION_PACKAGE_MAINTAINER "question maintainers <maintainers@question.example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${QUESTION_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Files as their owner wrote them, directories 0755, whatever the umask of
# whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES TRUE)
set(package_files ${CMAKE_BINARY_DIR}/package-files)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME question-${PROJECT_VERSION}-windows-x64)
  # Unpacked, the zip is one folder of that name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(windows_text ${CMAKE_CURRENT_LIST_DIR}/windows-text)
  add_custom_command(
    OUTPUT ${package_files}/question-manual.txt
    COMMAND ${windows_text} manual ${PROJECT_SOURCE_DIR}/docs/question.1 ${package_files}/question-manual.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/question.1 ${windows_text}
    COMMENT "Rendering the manual page as question-manual.txt"
    VERBATIM)
  add_custom_command(
    OUTPUT ${package_files}/README.txt
    COMMAND ${windows_text} plain ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${package_files}/README.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${windows_text}
    VERBATIM)
  add_custom_target(package_files ALL DEPENDS ${package_files}/question-manual.txt ${package_files}/README.txt)
  install(TARGETS question RUNTIME DESTINATION .)
  install(FILES ${package_files}/question-manual.txt ${package_files}/README.txt DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architecture})
  set(CPACK_DEBIAN_FILE_NAME question_${PROJECT_VERSION}_${architecture}.deb)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The description's first line is the summary above; these lines follow
  # it, an empty one between paragraphs.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "question asks the sysop of a Tindrake bulletin-board system, one screen
per topic, which details a new caller must give (name, address, phone
numbers, age, sysop status and more, each optional or required) and
writes the new-user questionnaire file that the board plays to every
new caller.

It is a port of a PC/DOS console program: the same screens, keys and
file, byte for byte, on any terminal (xterm, tmux, the Linux console,
SSH) and in scripts that feed it answers. An existing questionnaire is
replaced only when a run ends normally, and the answers of a written
one can be opened again to change one of them.")
  # The dependencies are what dpkg-shlibdeps finds the program needs: none,
  # as it is linked statically.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

  # The changelog's latest entry is this version's: a package whose
  # changelog speaks of another version is not built.
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog latest LIMIT_COUNT 1)
  if(NOT latest MATCHES "^question \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog begins with \"${latest}\", not with an entry for "
                        "question ${PROJECT_VERSION}: add one")
  endif()

  # Documentation compressed as Debian's policy asks (gzip -9, no name or
  # time stamp in it), but for the copyright file.
  set(compressed)
  foreach(pair IN ITEMS "docs/question.1:question.1.gz" "packaging/debian/changelog:changelog.gz"
                        "README.md:README.md.gz")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(
      OUTPUT ${package_files}/${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
      COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/${source} ${package_files}/${output}
      DEPENDS ${PROJECT_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND compressed ${package_files}/${output})
  endforeach()
  add_custom_target(package_files ALL DEPENDS ${compressed})

  install(TARGETS question RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped, and without the compilers' names and versions (.comment), as
  # Debian's own packages are.
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/question\" COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES ${package_files}/question.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${package_files}/README.md.gz ${package_files}/changelog.gz
                ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The one finding of lintian's that stays, with the reason.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides DESTINATION share/lintian/overrides
          RENAME question)
endif()

include(CPack)
