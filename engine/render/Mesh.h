// SPDX-License-Identifier: MIT
// Triangle geometry: positions, normals and texture coordinates, in one or
// more sub-meshes (one per material slot). Built-in primitives are
// generated once per name; OBJ files under the resource root load as the
// ".obj" resource kind. Front faces: the triangle's (b - a) x (c - a)
// points out of the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/resources/Asset.h"

namespace zv {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class Mesh : public Asset {
public:
    Mesh() = default;
    ~Mesh() override;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    // How far, in mesh units, the flat faces stray from the curved surface
    // they stand for; 0 for shapes that are exactly flat-faced.
    float curveError = 0.0f;
    // The same shape with fewer triangles (larger curveError, same sub-meshes),
    // for objects too small on screen for the difference to show.
    std::shared_ptr<Mesh> coarser;

    // Sets bounds and, when there are none, one sub-mesh over all indices.
    void Finish();

    // Unity-sized primitives: "cube" (1 a side), "sphere" (diameter 1),
    // "capsule" (height 2, radius 0.5, along y), "cylinder" (height 2,
    // radius 0.5), "plane" (10 x 10, facing +y), "cone" (height 1, base
    // radius 0.5, tip up), "torus" (ring radius 0.5, tube radius 0.15, in
    // the xz plane). nullptr for any other name.
    static std::shared_ptr<Mesh> Primitive(const std::string& name);
    static bool IsPrimitiveName(const std::string& name);
    // The coarsest version of this mesh whose curveError is within
    // `allowedError` (mesh units); this mesh itself when none is.
    const Mesh& Detail(float allowedError) const;
    // Reads Wavefront OBJ text (v, vt, vn, f, usemtl); nullptr on a fault (logged).
    static std::shared_ptr<Mesh> ParseObj(const std::string& name, const std::string& text);

    // GPU side, kept by the renderer.
    mutable unsigned gpuVao = 0;
    mutable unsigned gpuVbo = 0;
    mutable unsigned gpuIbo = 0;
    mutable uint64_t gpuContext = 0;
};

}  // namespace zv
