# SPDX-License-Identifier: MIT
# Writes a C++ source holding shader sources as strings:
#   cmake -DSHADER_DIR=<dir> -DNAMES=<a.vert,b.frag,...> -DOUTPUT=<file.cpp> -P EmbedShaders.cmake
# <dir>/<name>.glsl becomes zv::shaders::<NAME> ("shadow_depth.vert" gives
# SHADOW_DEPTH_VERT), declared in engine/render/ShaderSources.h.
string(REPLACE "," ";" names "${NAMES}")
set(body "")
foreach(name IN LISTS names)
  file(READ "${SHADER_DIR}/${name}.glsl" text)
  if(text MATCHES "\\)zv_glsl\"")
    message(FATAL_ERROR "${name}.glsl holds the string's closing delimiter")
  endif()
  string(TOUPPER "${name}" symbol)
  string(REPLACE "." "_" symbol "${symbol}")
  string(APPEND body "const char* const ${symbol} = R\"zv_glsl(${text})zv_glsl\";\n\n")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Made from ${SHADER_DIR} by EmbedShaders.cmake; do not edit.\n"
"#include \"engine/render/ShaderSources.h\"\n\n"
"namespace zv::shaders {\n\n"
"${body}"
"}  // namespace zv::shaders\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
