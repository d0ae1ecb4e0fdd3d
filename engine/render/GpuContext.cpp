// SPDX-License-Identifier: MIT
#include "engine/render/GpuContext.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/FrameProfile.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/VertexLayout.h"

namespace zv {

void HalveImage(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& out) {
    int w = std::max(width / 2, 1);
    int h = std::max(height / 2, 1);
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Each pixel of the smaller level averages the 2x2 (or, along a side of
    // one pixel, 2x1) block it covers; an odd last row or column of the
    // larger one is left out, as a box filter of the next level down does.
    int xs = width > 1 ? 2 : 1;
    int ys = height > 1 ? 2 : 1;
    int count = xs * ys;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < ys; ++dy) {
                    for (int dx = 0; dx < xs; ++dx) {
                        size_t at = (static_cast<size_t>(y * ys + dy) * static_cast<size_t>(width) +
                                     static_cast<size_t>(x * xs + dx)) *
                                        4 +
                                    static_cast<size_t>(c);
                        sum += rgba[at];
                    }
                }
                out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
}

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
    if (texture.gpuContext == current_) {
        // A changed image (a font atlas that took new glyphs) goes into a
        // new texture: specifying the one the frames still being drawn read
        // from would wait for them (25-40 ms on the software renderer).
        GLuint old = texture.gpuName;
        glDeleteTextures(1, &old);
    }
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.gpuName = name;
        texture.gpuContext = current_;
    }
    texture.gpuVersion = texture.version();
    FrameProfile::Timer timer(FrameProfile::TEXTURE_UPLOAD);
    int w = std::max(texture.width(), 1);
    int h = std::max(texture.height(), 1);
    // Rows go up bottom-first so texture coordinate v = 0 is the image's bottom.
    std::vector<uint8_t> level(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    const auto& src = texture.pixels();
    size_t row = static_cast<size_t>(w) * 4;
    if (src.size() >= row * static_cast<size_t>(h)) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(level.data() + static_cast<size_t>(h - 1 - y) * row,
                        src.data() + static_cast<size_t>(y) * row, row);
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture.gpuName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The smaller levels are averaged here rather than by glGenerateMipmap:
    // the software renderer draws each level with a blit of its own and
    // waits for it, some 5-40 ms a texture (over 100 ms for the first),
    // where averaging on the CPU takes microseconds for an icon and about
    // a millisecond for a font atlas.
    std::vector<uint8_t> next;
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1)
            break;
        HalveImage(level, w, h, next);
        level.swap(next);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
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
    FrameProfile::Timer timer(FrameProfile::MESH_UPLOAD);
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
    SetMeshVertexLayout();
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
