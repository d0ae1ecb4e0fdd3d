# SPDX-License-Identifier: MIT
# Desktop integration and the Debian package: the application id, the
# version the program reports, the desktop entry, icons, AppStream metainfo,
# man page, copyright record and changelog, and CPack's .deb. Everything here
# takes its version from project(VERSION), its id from ZV_APP_ID and its
# folders from GNUInstallDirs (included by the root CMakeLists).

set(ZV_APP_ID "org.zorvane.Zorvane")
set(ZV_RELEASE_DATE "2026-12-24")
set(ZV_DIST_DIR "${CMAKE_SOURCE_DIR}/dist")
set(ZV_ICON_SIZES 16 24 32 48 64 128 256 512)

target_compile_definitions(zorvane PRIVATE ZV_VERSION="${PROJECT_VERSION}" ZV_APP_ID="${ZV_APP_ID}")

# The window icon goes into the program itself, so a window shows it however
# the program was started.
set(ZV_WINDOW_ICON "${ZV_DIST_DIR}/icons/hicolor/64x64/apps/${ZV_APP_ID}.png")
set(ZV_WINDOW_ICON_CPP "${CMAKE_BINARY_DIR}/generated/AppIconData.cpp")
add_custom_command(OUTPUT ${ZV_WINDOW_ICON_CPP}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${ZV_WINDOW_ICON} -DOUTPUT=${ZV_WINDOW_ICON_CPP} -DSYMBOL=AppIconBytes
          -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  DEPENDS ${ZV_WINDOW_ICON} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
  COMMENT "Embedding the window icon")
# A target of its own that depends on nothing, so the icon is written at the
# start of a build rather than after every module zorvane links.
add_library(zv_app_icon OBJECT ${ZV_WINDOW_ICON_CPP})
target_sources(zorvane PRIVATE $<TARGET_OBJECTS:zv_app_icon>)

configure_file(${ZV_DIST_DIR}/zorvane.desktop.in ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.desktop @ONLY)
configure_file(${ZV_DIST_DIR}/zorvane.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.metainfo.xml @ONLY)

# The man page is made from the program's own --help by help2man, so it
# lists every option, key and variable the program has; the sections --help
# lacks (what the game is, files, exit status) come from dist/zorvane.h2m.in.
# Dated by the release, so the page is the same from every build.
find_program(ZV_HELP2MAN help2man)
if(NOT ZV_HELP2MAN)
  message(FATAL_ERROR "the man page is made by help2man: install Debian's help2man (scripts/setup does)")
endif()
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" zv_date "${ZV_RELEASE_DATE}")
set(zv_y ${CMAKE_MATCH_1})
set(zv_m ${CMAKE_MATCH_2})
set(zv_d ${CMAKE_MATCH_3})
# Days since 1970-01-01 of the date (a year taken from March to February).
if(zv_m LESS_EQUAL 2)
  math(EXPR zv_y "${zv_y} - 1")
endif()
math(EXPR zv_yoe "${zv_y} % 400")
math(EXPR zv_days "(${zv_y} / 400) * 146097 + ${zv_yoe} * 365 + ${zv_yoe} / 4 - ${zv_yoe} / 100 + (153 * ((${zv_m} + 9) % 12) + 2) / 5 + ${zv_d} - 1 - 719468")
math(EXPR ZV_RELEASE_EPOCH "${zv_days} * 86400")
set(ZV_FULL_ASSETS_DIR "${CMAKE_INSTALL_FULL_DATADIR}/zorvane/assets")
set(ZV_FULL_DOC_DIR "${CMAKE_INSTALL_FULL_DOCDIR}")
configure_file(${ZV_DIST_DIR}/zorvane.h2m.in ${CMAKE_BINARY_DIR}/dist/zorvane.h2m @ONLY)
set(ZV_MAN_PAGE ${CMAKE_BINARY_DIR}/dist/zorvane.6)
add_custom_command(OUTPUT ${ZV_MAN_PAGE} ${ZV_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ZV_RELEASE_EPOCH} LC_ALL=C.UTF-8
          ${ZV_HELP2MAN} --no-info --section=6 --manual=Games "--source=Zorvane ${PROJECT_VERSION}"
          "--name=casual 3D magnet puzzle game" --include=${CMAKE_BINARY_DIR}/dist/zorvane.h2m
          --output=${ZV_MAN_PAGE} $<TARGET_FILE:zorvane>
  COMMAND gzip -9nkf ${ZV_MAN_PAGE}
  DEPENDS zorvane ${CMAKE_BINARY_DIR}/dist/zorvane.h2m
  COMMENT "Writing the man page from zorvane --help")
# The changelog in Debian's form, compressed as Debian wants it (no name or
# time stamp in the gzip header).
set(ZV_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${ZV_CHANGELOG}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/NEWS > ${ZV_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/NEWS
  COMMENT "Compressing the changelog")
add_custom_target(zv_dist_docs ALL DEPENDS ${ZV_MAN_PAGE}.gz ${ZV_CHANGELOG})

# The desktop entry, icons and metainfo go where desktops look for them, the
# data root (share/), even when the game's data goes to share/games.
install(FILES ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size ${ZV_ICON_SIZES})
  install(FILES ${ZV_DIST_DIR}/icons/hicolor/${size}x${size}/apps/${ZV_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZV_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${ZV_DIST_DIR}/copyright ${ZV_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The stage files are data that lintian takes for text documents (*.txt).
string(REGEX REPLACE "^/" "" ZV_LINTIAN_ASSETS_DIR "${ZV_FULL_ASSETS_DIR}")
configure_file(${ZV_DIST_DIR}/lintian-overrides.in ${CMAKE_BINARY_DIR}/dist/lintian-overrides @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME zorvane)
# A stripped install (cmake --install --strip, CPack) also drops the
# compiler's notes, as Debian's dh_strip does.
# (The prefix is the install's, known when the install runs.)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(zv_bin "${CMAKE_INSTALL_BINDIR}")
else()
  set(zv_bin "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}${zv_bin}/$<TARGET_FILE_NAME:zorvane>\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# cpack --preset package (or cpack -G DEB in a build folder) makes
# zorvane_<version>_<arch>.deb; the package preset gives Debian's games
# layout (README, "Installing").
set(CPACK_PACKAGE_NAME "zorvane")
set(CPACK_PACKAGE_VENDOR "The Zorvane developers")
set(CPACK_PACKAGE_CONTACT "The Zorvane developers <zorvane@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D magnet puzzle game")
# One line per line of the package's extended description (each under 80
# characters); CPack indents them.
set(CPACK_PACKAGE_DESCRIPTION "Tap the electromagnets around a small course to pull the little characters
into the finish before the countdown ends, and keep the bombs out. Thirty
courses, coins to collect, skins to wear, in a window of any shape.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zorvane.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default text font is read from the system at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
