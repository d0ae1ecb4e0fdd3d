// SPDX-License-Identifier: MIT
#include "engine/render/MeshFilter.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Turns the mesh name into a shared Mesh on demand and caches the result against that name, while
// SetMesh supplies a mesh directly with no name to look up.
ZV_REGISTER_TYPE(MeshFilter) {
    type.Field("mesh", &MeshFilter::mesh);
}

std::shared_ptr<Mesh> MeshFilter::sharedMesh() const {
    if (madeInCode_ && mesh.empty())
        return resolved_;
    if (resolvedOnce_ && mesh == resolvedName_)
        return resolved_;
    // The name is noted before the lookup, so a failed one is cached as nullptr too and later
    // calls do not repeat it.
    resolvedOnce_ = true;
    resolvedName_ = mesh;
    resolved_ = nullptr;
    if (mesh.empty())
        return nullptr;
    if (Mesh::IsPrimitiveName(mesh)) {
        resolved_ = Mesh::Primitive(mesh);
    } else {
        resolved_ = Resources::Load<Mesh>(mesh);
        if (!resolved_)
            Log::Error("MeshFilter on ", gameObject().name, ": no mesh \"", mesh, "\"");
    }
    return resolved_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> made) {
    mesh.clear();
    madeInCode_ = true;
    resolved_ = std::move(made);
}

}  // namespace zv
