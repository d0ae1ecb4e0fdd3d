# SPDX-License-Identifier: MIT
# Installs the build into PREFIX (emptied first) and checks it, with the
# build's install folders BINDIR, ASSETS_DIR, DATAROOTDIR, MANDIR, DOCDIR,
# LIBRARY_DIR:
#   CHECK=layout  every file a desktop expects is there and valid, the desktop
#                 files under the data root whatever the game's data folder,
#                 the man page naming every option and variable of --help,
#                 the video decoder module where the program looks for it
#   CHECK=run     the installed program starts headless from another folder,
#                 finds its own assets and loads a stage from them
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(share "${PREFIX}/${DATAROOTDIR}")
set(assets "${PREFIX}/${ASSETS_DIR}")
set(desktop "${share}/applications/${APP_ID}.desktop")
set(metainfo "${share}/metainfo/${APP_ID}.metainfo.xml")

# Runs a program; fails unless it exits 0. Its output lands in <out_var>.
function(run_ok out_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nexited with ${rc}:\n${out}\n${err}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

function(need_tool path package)
  if(NOT path)
    message(FATAL_ERROR "this check needs Debian's ${package} (scripts/setup installs it)")
  endif()
endfunction()

if(CHECK STREQUAL "layout")
  foreach(file "${BINDIR}/zorvane" "${ASSETS_DIR}/Settings/Layers.json" "${ASSETS_DIR}/Data/Map/default/1.txt"
          "${MANDIR}/man6/zorvane.6.gz" "${DOCDIR}/copyright" "${DOCDIR}/changelog.gz"
          "${LIBRARY_DIR}/zorvane-video.so")
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "${file} is not installed")
    endif()
  endforeach()
  # The program maps no FFmpeg library of its own: they come with the module.
  run_ok(needed readelf -d "${PREFIX}/${BINDIR}/zorvane")
  run_ok(module_needed readelf -d "${PREFIX}/${LIBRARY_DIR}/zorvane-video.so")
  if(needed MATCHES "libav" OR NOT module_needed MATCHES "libavcodec")
    message(FATAL_ERROR "FFmpeg is linked by the program, not its decoder module:\n${needed}")
  endif()
  # The man page is made from --help: every option and variable it names.
  run_ok(help "${PREFIX}/${BINDIR}/zorvane" --help)
  run_ok(page gzip -dc "${PREFIX}/${MANDIR}/man6/zorvane.6.gz")
  string(REPLACE "\\-" "-" page "${page}")
  string(REGEX MATCHALL "--[a-z-]+|ZORVANE_[A-Z_]+" named "${help}")
  list(REMOVE_DUPLICATES named)
  foreach(name IN LISTS named)
    string(FIND "${page}" "${name}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the man page lacks ${name}, which --help names")
    endif()
  endforeach()
  string(FIND "${page}" "/${ASSETS_DIR}\n" names_assets)
  if(NOT page MATCHES "\\.TH ZORVANE \"6\"" OR names_assets EQUAL -1)
    message(FATAL_ERROR "the man page is not zorvane(6) naming its assets folder:\n${page}")
  endif()
  # Each icon is a PNG of its folder's size (width and height in the header).
  foreach(size ${ICON_SIZES})
    set(icon "${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
    if(NOT EXISTS "${icon}")
      message(FATAL_ERROR "no ${size}x${size} icon at ${icon}")
    endif()
    file(READ "${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 w)
    string(SUBSTRING "${header}" 40 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL size OR NOT h EQUAL size)
      message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (${w}x${h})")
    endif()
  endforeach()
  file(STRINGS "${desktop}" icon_line REGEX "^Icon=")
  if(NOT icon_line STREQUAL "Icon=${APP_ID}")
    message(FATAL_ERROR "the desktop entry names icon \"${icon_line}\", not ${APP_ID}")
  endif()
  file(READ "${metainfo}" xml)
  foreach(needed "<id>${APP_ID}</id>" "<release version=\"${VERSION}\"" "<content_rating type=\"oars-1.1\">"
          "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>" "<screenshot type=\"default\">")
    string(FIND "${xml}" "${needed}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the metainfo lacks ${needed}")
    endif()
  endforeach()

  need_tool("${DESKTOP_FILE_VALIDATE}" desktop-file-utils)
  need_tool("${APPSTREAMCLI}" appstream)
  run_ok(out "${DESKTOP_FILE_VALIDATE}" "${desktop}")
  # desktop-file-validate exits 0 on warnings but says so.
  if(out MATCHES "error|warning")
    message(FATAL_ERROR "desktop-file-validate ${desktop}:\n${out}")
  endif()
  run_ok(out "${APPSTREAMCLI}" validate --no-net --explain "${metainfo}")
  if(out MATCHES "(^|\n)[EW]:")
    message(FATAL_ERROR "appstreamcli validate ${metainfo}:\n${out}")
  endif()
  run_ok(out "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}")
elseif(CHECK STREQUAL "run")
  # From a folder that is neither the build nor the prefix, with no variable
  # pointing at the assets.
  set(elsewhere "${PREFIX}/../elsewhere")
  file(MAKE_DIRECTORY "${elsewhere}")
  set(program ${CMAKE_COMMAND} -E env --unset=ZORVANE_ASSETS --unset=ZORVANE_DATA_DIR "${PREFIX}/${BINDIR}/zorvane")

  run_ok(out ${program} --version)
  if(NOT out STREQUAL "zorvane ${VERSION}\n")
    message(FATAL_ERROR "zorvane --version printed \"${out}\", not \"zorvane ${VERSION}\"")
  endif()

  set(play ${program} --headless --frames 3000 --level 1 --data-dir "${PREFIX}/../save")
  execute_process(COMMAND ${play} WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR err MATCHES "\\[error\\]")
    message(FATAL_ERROR "the installed program failed (${rc}):\n${out}\n${err}")
  endif()
  # The stage it played came from the prefix: spoiled there, the load says so.
  file(WRITE "${assets}/Data/Map/default/1.txt" "not a stage")
  execute_process(COMMAND ${play} WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err MATCHES "\\[error\\] Stage file 1")
    message(FATAL_ERROR "a spoiled installed stage went unnoticed (${rc}):\n${out}\n${err}")
  endif()
else()
  message(FATAL_ERROR "unknown CHECK \"${CHECK}\"")
endif()
