// SPDX-License-Identifier: MIT
// Names the mesh a MeshRenderer on the same object draws: a primitive
// ("cube", "sphere", "capsule", "cylinder", "plane", "cone", "torus") or the
// resource path of an OBJ file ("Meshes/Magnet").
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace zv {

class Mesh;

class MeshFilter : public Component {
public:
    std::string mesh;

    // The mesh named by `mesh`, resolved when the name changes; nullptr when
    // it names nothing loadable (logged once per name).
    std::shared_ptr<Mesh> sharedMesh() const;
    // Replaces the mesh by one made in code (name left empty).
    void SetMesh(std::shared_ptr<Mesh> made);

private:
    mutable std::shared_ptr<Mesh> resolved_;
    mutable std::string resolvedName_;
    mutable bool resolvedOnce_ = false;
    bool madeInCode_ = false;
};

}  // namespace zv
