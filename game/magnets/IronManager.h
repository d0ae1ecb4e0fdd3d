// SPDX-License-Identifier: MIT
// An authoring tool that lays out a grid of iron-filing objects in the plane
// of a spawn point, leaving an inner box free. It acts only when its spawn
// switch is ticked and an edit is reported (OnValidate); during play it
// does nothing.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Template;
}

namespace game {

class IronManager : public zv::Component {
public:
    // The frame the grid is laid out in.
    zv::Ref<zv::GameObject> SpawnPoint;
    // Inner box left free of filings.
    glm::vec3 MinSize{0.0f};
    // Outer box the grid covers.
    glm::vec3 Size{0.0f};
    // Grid points wanted before the inner box is cut out.
    int TargetCount = 0;
    bool SpawnFilings = false;
    std::shared_ptr<zv::Template> IronFiling;

    // World points of the grid: floor(sqrt(count)) per side, from the
    // negative corner, one step short of the positive edge.
    std::vector<glm::vec3> GetTargetPoints(int count) const;
    // Creates "Iron Filings" under this object with one filing per point.
    void Spawn();
    // The authoring tool reports an edit: a ticked switch spawns once.
    void OnValidate();

    glm::vec4 sizeColor() const { return SizeColor; }
    glm::vec4 minSizeColor() const { return MinSizeColor; }

private:
    // Outline colours of the two boxes in authoring views.
    glm::vec4 SizeColor{0.0f, 0.0f, 1.0f, 0.15f};
    glm::vec4 MinSizeColor{0.0f, 0.0f, 1.0f, 0.25f};
};

}  // namespace game
