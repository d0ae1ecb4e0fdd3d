// SPDX-License-Identifier: MIT
// Draws the MeshFilter's mesh on the same object with one material per
// sub-mesh (the last material serves any extra sub-meshes).
//
// sharedMaterials are the assets themselves: changing one changes every
// object that uses it. material()/materials() first replace this renderer's
// slots by its own copies (once; later calls return the same copies), so
// changes made through them stay on this object.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace zv {

class Material;

class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    // Casts a soft shadow from the scene's directional light.
    bool castShadows = true;
    bool receiveShadows = true;
    // A dark line round the object where it stands out against what lies
    // behind: the mesh drawn again, unlit in outlineColor, back faces only,
    // grown about its middle by this many scene units on every side (at
    // least Renderer::OUTLINE_MIN_PIXELS on screen). 0: none. Opaque
    // materials only.
    float outline = 0.0f;
    glm::vec4 outlineColor{0.12f, 0.1f, 0.16f, 1.0f};

    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This object's copy of the first material; nullptr without materials.
    Material* material();
    // This object's copies of every material.
    std::vector<Material*> materials();
    // Whether slot i is this renderer's own copy.
    bool HasOwnCopy(size_t slot) const;

private:
    Material* OwnCopy(size_t slot);
    std::vector<std::shared_ptr<Material>> copies_;
};

}  // namespace zv
