# The Windows package: one folder, packed as talver-<version>-win64.zip, that runs
# on a Windows machine with nothing installed. Everything lies beside talver.exe,
# where Windows looks for DLLs first and Qt looks for its plugins
# (platforms\, styles\) and the editor for Qt's Russian texts (translations\).
#   cpack -G ZIP   (in the build folder; scripts/build-windows.sh does it)
set(talver_package_root .)

# talver-export.exe: talver-tool's ODT and PDF writer, which the tool starts from its own folder.
install(TARGETS talver talver-tool talver-export RUNTIME DESTINATION ${talver_package_root})
# The MinGW runtime DLLs come with cmake/MingwRuntime.cmake.

# Qt: the three libraries the editor links, the Windows platform plugin and the
# Windows Vista style (without it Qt falls back to its built-in "windows" style).
install(IMPORTED_RUNTIME_ARTIFACTS Qt6::Core Qt6::Gui Qt6::Widgets
        RUNTIME DESTINATION ${talver_package_root})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${talver_package_root}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${talver_package_root}/styles)
# Printing: Qt Print Support, which speaks to the system's printers itself (no plugin).
if(TARGET Qt6::PrintSupport)
  install(IMPORTED_RUNTIME_ARTIFACTS Qt6::PrintSupport RUNTIME DESTINATION ${talver_package_root})
endif()

# Qt's Russian texts, which the editor loads at start-up (app/QtTranslation.cpp):
# Debian's qt6-translations-l10n, of the same Qt release.
if(TALVER_QTBASE_RU AND NOT EXISTS "${TALVER_QTBASE_RU}")
  unset(TALVER_QTBASE_RU CACHE)  # gone with a rebuilt Qt prefix: look again
endif()
find_file(TALVER_QTBASE_RU qtbase_ru.qm
  PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TALVER_QTBASE_RU)
  message(FATAL_ERROR "qtbase_ru.qm not found: install qt6-translations-l10n")
endif()
install(FILES ${TALVER_QTBASE_RU} DESTINATION ${talver_package_root}/translations)
# The programs of the build tree (the editor and the test programs) find it the same way.
file(COPY ${TALVER_QTBASE_RU} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/readme.txt DESTINATION ${talver_package_root})
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION ${talver_package_root}/licenses RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION ${talver_package_root}/licenses RENAME GPL-3.txt)

# The package carries no debugging information: MinGW's libstdc++-6.dll alone
# has 20 MB of it, and the programs of a RelWithDebInfo build even more.
install(CODE "
  file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\")
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${binary}\" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"cannot strip \${binary}\")
    endif()
  endforeach()")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME talver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME talver-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_CONTACT "${TALVER_CONTACT_EMAIL}")
include(CPack)
