// SPDX-License-Identifier: MIT
#include "engine/render/VertexLayout.h"

#include <epoxy/gl.h>

#include "engine/render/Mesh.h"

namespace zv {

// The vertex array and its source buffer must both be bound already, because glVertexAttribPointer
// records the buffer bound at the time of the call.
void SetVertexLayout(size_t stride, std::span<const VertexAttribute> attributes, size_t base,
                     unsigned divisor) {
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        // With a buffer bound, GL reads the pointer argument as a byte offset into it.
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(base + a.offset));
        // Zero is skipped, not written, so a location given a divisor earlier in the same vertex
        // array keeps it.
        if (divisor != 0)
            glVertexAttribDivisor(a.location, divisor);
    }
}

void SetMeshVertexLayout() {
    static constexpr VertexAttribute LAYOUT[] = {{0, 3, offsetof(MeshVertex, position)},
                                                 {1, 3, offsetof(MeshVertex, normal)},
                                                 {2, 2, offsetof(MeshVertex, uv)}};
    SetVertexLayout(sizeof(MeshVertex), LAYOUT);
}

}  // namespace zv
