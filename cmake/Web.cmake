# SPDX-License-Identifier: MIT
# The browser build (Emscripten, the `web` preset, driven by scripts/web).
#
# The libraries come from ZV_WEB_PREFIX, which scripts/web fills once: SDL2
# (its Emscripten video and audio, no threads) and Bullet's collision,
# dynamics and linear math built from Debian's source packages, and the
# header-only libraries (glm, nlohmann-json, stb, tinyobjloader) copied from
# Debian's -dev packages. Emscripten's own ports are never used: they are
# downloaded at build time.
#
# The targets the desktop build gets from find_package are made here under
# the same names, so the modules' CMakeLists link them unchanged. What the
# browser has no use for is an empty target: libepoxy (WebGL 2 is GL ES 3.0,
# linked by Emscripten; web/gl-shim stands in for epoxy's header), libcurl
# (HTTP is the browser's, through emscripten_fetch: engine/platform/WebHttp.cpp),
# FFmpeg (the video decoder, engine/video, is left out: the video source
# refuses every video and the cross-promotion panel hides itself), CLI11 (the page takes its options
# from the URL, game/WebMain.cpp) and threads (none: the worker's and the
# services' jobs run on the main thread, engine/platform/Web*.cpp).

set(ZV_WEB_PREFIX "" CACHE PATH "Folder scripts/web built the web libraries into")
if(NOT EXISTS "${ZV_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "ZV_WEB_PREFIX (${ZV_WEB_PREFIX}) holds no SDL2 built for the web: run scripts/web")
endif()

# The modules are linked whole (the top CMakeLists); CMake knows the
# feature for GNU ld, and wasm-ld takes the same flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

function(zv_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
endfunction()

zv_web_interface(SDL2::SDL2)
target_include_directories(SDL2::SDL2 INTERFACE ${ZV_WEB_PREFIX}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${ZV_WEB_PREFIX}/lib/libSDL2.a)

set(BULLET_INCLUDE_DIRS ${ZV_WEB_PREFIX}/include/bullet)
set(BULLET_LIBRARIES ${ZV_WEB_PREFIX}/lib/libBulletDynamics.a ${ZV_WEB_PREFIX}/lib/libBulletCollision.a
    ${ZV_WEB_PREFIX}/lib/libLinearMath.a)

# Images and text: zlib, libpng, FreeType (without HarfBuzz, PNG glyphs,
# Brotli or bzip2) and HarfBuzz over it, from Debian's source packages too.
# No fontconfig: the default faces are packed with the page at the paths
# the font lookup falls back to (engine/render/Font.cpp).
zv_web_interface(ZLIB::ZLIB)
target_include_directories(ZLIB::ZLIB INTERFACE ${ZV_WEB_PREFIX}/include)
target_link_libraries(ZLIB::ZLIB INTERFACE ${ZV_WEB_PREFIX}/lib/libz.a)
zv_web_interface(PkgConfig::LIBPNG)
target_include_directories(PkgConfig::LIBPNG INTERFACE ${ZV_WEB_PREFIX}/include)
target_link_libraries(PkgConfig::LIBPNG INTERFACE ${ZV_WEB_PREFIX}/lib/libpng.a ZLIB::ZLIB)
zv_web_interface(PkgConfig::TEXT)
target_include_directories(PkgConfig::TEXT INTERFACE ${ZV_WEB_PREFIX}/include/harfbuzz
  ${ZV_WEB_PREFIX}/include/freetype2)
target_link_libraries(PkgConfig::TEXT INTERFACE ${ZV_WEB_PREFIX}/lib/libharfbuzz.a
  ${ZV_WEB_PREFIX}/lib/libfreetype.a ZLIB::ZLIB)

zv_web_interface(glm::glm)
target_include_directories(glm::glm INTERFACE ${ZV_WEB_PREFIX}/include)
zv_web_interface(nlohmann_json::nlohmann_json)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${ZV_WEB_PREFIX}/include)
# Debian's libstb is a library of the headers' implementations; here they
# are compiled from the same headers.
# (Written through configure_file, which leaves an unchanged file alone, so
# configuring again rebuilds nothing.)
file(WRITE ${CMAKE_BINARY_DIR}/generated/Stb.c.in
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n"
  "#define STB_RECT_PACK_IMPLEMENTATION\n#include <stb_rect_pack.h>\n"
  "#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n")
configure_file(${CMAKE_BINARY_DIR}/generated/Stb.c.in ${CMAKE_BINARY_DIR}/generated/Stb.c COPYONLY)
add_library(zv_web_stb STATIC ${CMAKE_BINARY_DIR}/generated/Stb.c)
target_include_directories(zv_web_stb SYSTEM PUBLIC ${ZV_WEB_PREFIX}/include/stb)
target_compile_options(zv_web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS zv_web_stb)

# Debian ships tinyobjloader as a library; here its one header is compiled
# with its implementation.
file(WRITE ${CMAKE_BINARY_DIR}/generated/TinyObjLoader.cpp.in
  "#define TINYOBJLOADER_IMPLEMENTATION\n#include <tiny_obj_loader.h>\n")
configure_file(${CMAKE_BINARY_DIR}/generated/TinyObjLoader.cpp.in ${CMAKE_BINARY_DIR}/generated/TinyObjLoader.cpp
  COPYONLY)
add_library(zv_web_tinyobjloader STATIC ${CMAKE_BINARY_DIR}/generated/TinyObjLoader.cpp)
target_include_directories(zv_web_tinyobjloader SYSTEM PUBLIC ${ZV_WEB_PREFIX}/include)
target_compile_options(zv_web_tinyobjloader PRIVATE -w)
add_library(tinyobjloader::tinyobjloader ALIAS zv_web_tinyobjloader)

zv_web_interface(PkgConfig::EPOXY)
target_include_directories(PkgConfig::EPOXY INTERFACE ${CMAKE_SOURCE_DIR}/web/gl-shim)
zv_web_interface(CURL::libcurl)
zv_web_interface(PkgConfig::FFMPEG)
zv_web_interface(CLI11::CLI11)
zv_web_interface(Threads::Threads)

# Every unit: exceptions caught (the engine logs one escaping a routine).
# Routines hand over to each other as C++20 coroutines by symmetric
# transfer, which clang compiles to tail calls: WebAssembly's tail-call
# feature (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)
# Emscripten 3.1.6's libc++ has the coroutine library only as
# <experimental/coroutine>; web/compat gives it its C++20 name.
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Emscripten's EM_ASM names its arguments $0, $1...
add_compile_options(-Wno-dollar-in-identifier-extension)

# zv_web_page(<target>): links <target> as the page: zorvane.html from
# web/shell.html, zorvane.js, zorvane.wasm and zorvane.data, the asset
# folder packed as /assets.
function(zv_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  set(web ${CMAKE_SOURCE_DIR}/web)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    # HTTP through the browser's requests (engine/platform/WebHttp.cpp).
    -sFETCH=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']"
    # SDL's web audio calls these of Emscripten's library (its port would
    # ask for them); the first one starts the sound at the first tap or key,
    # as browsers require.
    # (a file: the shell would take their "$" for its own)
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json
    # Debian's Emscripten 3.1.6 calls its HTML minifier with a broken
    # command line; the page is small anyway.
    -sMINIFY_HTML=0
    --shell-file ${web}/shell.html --pre-js ${web}/pre.js
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    # The translations po/ compiles (?lang=de).
    "--preload-file=${CMAKE_BINARY_DIR}/locale@/locale")
  # The interface's default font, where the desktop program finds it.
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    set(path /usr/share/fonts/truetype/dejavu/${font})
    target_link_options(${target} PRIVATE "--preload-file=${path}@${path}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/shell.html ${web}/pre.js)
endfunction()
