// SPDX-License-Identifier: MIT
// Which GL context is current, so GPU copies made in one context are never
// used or deleted in another (or after it is gone). Headless runs never
// open one, and every release below is then a no-op.
#pragma once

#include <cstdint>
#include <vector>

namespace zv {

class Texture;
class Mesh;

// The next mipmap level of an RGBA8 image of width x height: half each side
// (rounded down, at least 1), each pixel the rounded mean of the block it
// covers. Written to `out`.
void HalveImage(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& out);

class GpuContext {
public:
    // 0: no context. Each context made gets a new id.
    static uint64_t Current() { return current_; }
    static uint64_t Begin();
    static void End();

    // The GL texture for an image, uploaded (or refreshed after SetPixels)
    // on first use in the current context; 0 without a context.
    static unsigned TextureName(const Texture& texture);
    // Uploads a mesh's buffers on first use; returns its vertex array.
    static unsigned MeshArray(const Mesh& mesh);

    static void ReleaseTexture(unsigned name, uint64_t context);
    static void ReleaseBuffers(unsigned vao, unsigned vbo, unsigned ibo, uint64_t context);

private:
    static inline uint64_t current_ = 0;
    static inline uint64_t next_ = 1;
};

}  // namespace zv
