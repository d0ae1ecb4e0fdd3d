# Desktop integration and the Debian package: the application id, the
# version the program reports, the desktop entry, icons, AppStream metainfo
# and man page, and CPack's .deb. Everything here takes its version from
# project(VERSION) and its id from ZV_APP_ID.
include(GNUInstallDirs)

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
configure_file(${ZV_DIST_DIR}/zorvane.6.in ${CMAKE_BINARY_DIR}/dist/zorvane.6 @ONLY)

install(FILES ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/${ZV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/dist/zorvane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size ${ZV_ICON_SIZES})
  install(FILES ${ZV_DIST_DIR}/icons/hicolor/${size}x${size}/apps/${ZV_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# cpack -G DEB (from the build folder) makes zorvane_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME "zorvane")
set(CPACK_PACKAGE_VENDOR "The Zorvane developers")
set(CPACK_PACKAGE_CONTACT "The Zorvane developers <zorvane@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Casual 3D magnet puzzle game")
set(CPACK_PACKAGE_DESCRIPTION
    "Tap the electromagnets around a small course to pull the little characters into the finish before the countdown ends, and keep the bombs out.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The default text font is read from the system at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
