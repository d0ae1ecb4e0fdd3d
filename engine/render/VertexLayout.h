// SPDX-License-Identifier: MIT
// How the vertex shaders read interleaved float vertex data: one call points
// the bound vertex array's attributes at the bound array buffer. Meshes, UI
// quads, particles and per-instance matrices all describe themselves here.
#pragma once

#include <cstddef>
#include <span>

namespace zv {

struct VertexAttribute {
    unsigned location;
    // Floats in the attribute (1 to 4).
    int components;
    // Bytes from the start of a vertex.
    size_t offset;
};

// `stride` bytes per vertex, the first at byte `base` of the buffer; a
// divisor of 1 advances the attributes once per instance instead of per vertex.
void SetVertexLayout(size_t stride, std::span<const VertexAttribute> attributes, size_t base = 0,
                     unsigned divisor = 0);

// A mesh's vertices (MeshVertex) at locations 0 to 2, from the bound array buffer.
void SetMeshVertexLayout();

}  // namespace zv
