// SPDX-License-Identifier: MIT
// Per-object copies of a magnet model's materials, so that scrolling the
// textures of one electromagnet leaves every other object alone.
#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Material;
class MeshRenderer;
}  // namespace zv

namespace game {

// One look of a magnet model: the main-texture offsets of its own two
// material slots and of its two neighbouring parts.
struct MagnetLook {
    glm::vec2 mats;
    glm::vec2 otherMat;
};

// The look every switched-off electromagnet shares.
inline constexpr MagnetLook OFF_LOOK{{1.99f, 0.42f}, {0.2f, -0.8f}};

class TemporaryMaterial : public zv::Component {
public:
    // One per material slot of the renderer on this object, in slot order:
    // that renderer's own copies, filled at Start. The renderer owns them,
    // and it lives exactly as long as this component's object.
    std::vector<zv::Material*> mats;
    // Renderers of neighbouring parts of the model; entries 0 and 1 are used.
    std::vector<zv::Ref<zv::MeshRenderer>> otherMat;

    void Start() override;
    // Fills `mats` if Start has not yet: a magnet switched before its first
    // frame (the stage switching every electromagnet off) still shows it.
    void EnsureFilled();
    // Scrolls mats[0] and mats[1] and the first material of otherMat[0] and
    // otherMat[1] to `look`. False, and nothing scrolled, without two of each.
    bool Show(const MagnetLook& look);

private:
    bool filled_ = false;
};

}  // namespace game
