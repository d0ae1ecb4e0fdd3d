// SPDX-License-Identifier: MIT
// The browser build's stand-in for libepoxy's header. WebGL 2 is OpenGL ES
// 3.0, whose functions Emscripten links directly, so there is nothing to
// load at run time; the engine's GL calls compile against the ES 3.0 header.
// The one desktop call without an ES 3.0 name is mapped to its ES form.
#pragma once

#include <GLES3/gl3.h>

inline void glDrawBuffer(GLenum buffer) {
    glDrawBuffers(1, &buffer);
}
