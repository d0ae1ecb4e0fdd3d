// SPDX-License-Identifier: MIT
// OBJ models: refused, or a mesh whose indices, normals and bounds are usable.
#include <cmath>
#include <string>

#include "engine/render/Mesh.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses the input as an OBJ model and aborts if an accepted mesh would mislead code that draws
// it: indices out of range, incomplete triangles or non-finite vectors.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    auto mesh = zv::Mesh::ParseObj("Fuzz", std::string(reinterpret_cast<const char*>(data), size));
    if (!mesh)
        return 0;
    ZV_FUZZ_CHECK(!mesh->indices.empty() && mesh->indices.size() % 3 == 0);
    for (uint32_t i : mesh->indices)
        ZV_FUZZ_CHECK(i < mesh->vertices.size());
    for (const zv::MeshVertex& v : mesh->vertices) {
        for (int k = 0; k < 3; ++k)
            ZV_FUZZ_CHECK(std::isfinite(v.position[k]) && std::isfinite(v.normal[k]));
    }
    // Sub-meshes must cover the index list in order without gap or overlap: counts 6 and 3 must
    // start at 0 and 6 and total 9.
    uint32_t covered = 0;
    for (const auto& part : mesh->subMeshes) {
        ZV_FUZZ_CHECK(part.firstIndex == covered);
        covered += part.indexCount;
    }
    ZV_FUZZ_CHECK(covered == mesh->indices.size());
    return 0;
}
