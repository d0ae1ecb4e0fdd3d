// SPDX-License-Identifier: MIT
#include "engine/render/GpuContext.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/VertexLayout.h"

namespace zv {

uint64_t GpuContext::Begin() {
    current_ = next_++;
    return current_;
}

void GpuContext::End() {
    current_ = 0;
}

unsigned GpuContext::TextureName(const Texture& texture) {
    if (current_ == 0)
        return 0;
    if (texture.gpuContext == current_ && texture.gpuVersion == texture.version())
        return texture.gpuName;
    if (texture.gpuContext != current_) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.gpuName = name;
        texture.gpuContext = current_;
    }
    texture.gpuVersion = texture.version();
    int w = std::max(texture.width(), 1);
    int h = std::max(texture.height(), 1);
    // Rows go up bottom-first so texture coordinate v = 0 is the image's bottom.
    std::vector<uint8_t> flipped(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    const auto& src = texture.pixels();
    size_t row = static_cast<size_t>(w) * 4;
    if (src.size() >= row * static_cast<size_t>(h)) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(flipped.data() + static_cast<size_t>(h - 1 - y) * row,
                        src.data() + static_cast<size_t>(y) * row, row);
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture.gpuName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    GLint wrap = texture.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    texture.linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.linearFilter ? GL_LINEAR : GL_NEAREST);
    return texture.gpuName;
}

unsigned GpuContext::MeshArray(const Mesh& mesh) {
    if (current_ == 0)
        return 0;
    if (mesh.gpuContext == current_)
        return mesh.gpuVao;
    GLuint vao = 0;
    GLuint buffers[2] = {0, 0};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    static constexpr VertexAttribute LAYOUT[] = {{0, 3, offsetof(MeshVertex, position)},
                                                 {1, 3, offsetof(MeshVertex, normal)},
                                                 {2, 2, offsetof(MeshVertex, uv)}};
    SetVertexLayout(sizeof(MeshVertex), LAYOUT);
    glBindVertexArray(0);
    mesh.gpuVao = vao;
    mesh.gpuVbo = buffers[0];
    mesh.gpuIbo = buffers[1];
    mesh.gpuContext = current_;
    return vao;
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
