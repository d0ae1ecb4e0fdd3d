#include "engine/render/GpuContext.h"

#include <epoxy/gl.h>

namespace zv {

uint64_t GpuContext::Begin() {
    current_ = next_++;
    return current_;
}

void GpuContext::End() {
    current_ = 0;
}

void GpuContext::ReleaseTexture(unsigned name, uint64_t context) {
    if (name == 0 || context == 0 || context != current_)
        return;
    GLuint n = name;
    glDeleteTextures(1, &n);
}

void GpuContext::ReleaseBuffers(unsigned vao, unsigned vbo, unsigned ibo, uint64_t context) {
    if (context == 0 || context != current_)
        return;
    GLuint buffers[2] = {vbo, ibo};
    if (vao) {
        GLuint v = vao;
        glDeleteVertexArrays(1, &v);
    }
    glDeleteBuffers(2, buffers);
}

}  // namespace zv
