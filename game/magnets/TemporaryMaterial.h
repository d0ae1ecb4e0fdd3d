// Per-object copies of a magnet model's materials, so that scrolling the
// textures of one electromagnet leaves every other object alone.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Material;
class MeshRenderer;
}  // namespace zv

namespace game {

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

private:
    bool filled_ = false;
};

}  // namespace game
