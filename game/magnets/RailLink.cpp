// SPDX-License-Identifier: MIT
#include "game/magnets/RailLink.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/StageMagnets.h"

namespace game {

namespace {

// Height of the foot of a magnet's electromagnet.
float BaseY(const Magnet& m) {
    // The parent object stands for the electromagnet; a magnet without a parent uses its own
    // height.
    const zv::Transform* owner = m.transform().parent();
    return owner ? owner->position().y : m.transform().position().y;
}

}  // namespace

void RailLink::Start() {
    if (beam)
        beam->SetEnabled(false);
}

RailLink* RailLink::FindPartner() const {
    const StageMagnets* stage = StageMagnets::Of(gameObject().scene());
    if (!stage || !magnet || !magnet->isMagnetActive)
        return nullptr;
    const Magnet* other = nullptr;
    int on = 0;
    for (auto& ref : stage->magnets()) {
        const Magnet* m = ref.Get();
        if (!m || !m->isMagnetActive || m->MagneticPole != Pole::South)
            continue;
        // A third active South magnet already rules a strip out, so the walk ends early.
        if (++on > 2)
            return nullptr;
        if (m != magnet.Get())
            other = m;
    }
    // A count of two is not enough by itself: a list naming this rail's magnet twice reaches two
    // with no other magnet found.
    if (on != 2 || !other)
        return nullptr;
    // The other magnet's rail, if it is one: on the same electromagnet.
    zv::Transform* owner = other->transform().parent();
    RailLink* link = owner ? owner->gameObject().GetComponentInChildren<RailLink>() : nullptr;
    // The link found must point back at that very magnet, or the electromagnet is not its rail.
    return link && link->magnet.Get() == other ? link : nullptr;
}

void RailLink::Update() {
    RailLink* to = FindPartner();
    // One strip a pair: the rail first in the list lays it.
    bool lays = false;
    if (to) {
        // Not checked for null: FindPartner returns a rail only after finding the stage in this
        // same scene.
        const StageMagnets* stage = StageMagnets::Of(gameObject().scene());
        for (auto& ref : stage->magnets()) {
            const Magnet* m = ref.Get();
            // Both rails walk the same list and stop at whichever of the two magnets comes first,
            // so they agree on which one lays the strip.
            if (m == magnet.Get() || m == to->magnet.Get()) {
                lays = m == magnet.Get();
                break;
            }
        }
    }
    // Recorded on both rails, including the one that draws nothing.
    partner_ = to;
    if (!beam)
        return;
    if (!lays) {
        if (beam->enabled())
            beam->SetEnabled(false);
        return;
    }
    Lay(*to);
}

void RailLink::Lay(const RailLink& to) {
    glm::vec3 a = magnet->transform().position();
    glm::vec3 b = to.magnet->transform().position();
    glm::vec3 along(b.x - a.x, 0.0f, b.z - a.z);
    float distance = glm::length(along);
    // Measured on the ground plane, so height differences do not count: magnets 4 apart with a gap
    // of 0.45 get a strip of 3.1.
    float length = distance - 2.0f * gap;
    // Must stay ahead of the division below: with the default gap, magnets at the same spot leave
    // here instead of dividing by zero.
    if (length <= 0.05f) {
        beam->SetEnabled(false);
        return;
    }
    along /= distance;
    // Laid on the ground the rails stand on.
    float ground = std::min(BaseY(*magnet), BaseY(*to.magnet));
    // Half the height plus 0.01 holds the strip's underside just clear of the ground surface.
    glm::vec3 middle((a.x + b.x) * 0.5f, ground + height * 0.5f + 0.01f, (a.z + b.z) * 0.5f);
    // Turns the strip's z axis, its long side, onto the line: a line along +x gives 90 degrees.
    glm::quat facing = glm::angleAxis(std::atan2(along.x, along.z), glm::vec3(0.0f, 1.0f, 0.0f));
    zv::Transform& strip = beam->transform();
    strip.SetPositionAndRotation(middle, facing);
    glm::vec3 parentScale = strip.parent() ? strip.parent()->lossyScale() : glm::vec3(1.0f);
    // Divides out the parent's scale so the sizes hold in scene units: under a parent scaled by 2,
    // a length of 3.1 becomes 1.55. The floor of 0.001 prevents a division by zero.
    strip.SetLocalScale(glm::vec3(width, height, length) / glm::max(parentScale, glm::vec3(0.001f)));

    scroll_ = std::fmod(scroll_ + speed * zv::Time::deltaTime / tile, 1.0f);
    if (zv::Material* m = beam->material()) {
        // Repeats follow the length, so dashes keep their size however far apart the rails stand.
        m->SetTextureScale("_MainTex", glm::vec2(1.0f, length / tile));
        m->SetTextureOffset("_MainTex", glm::vec2(0.0f, -scroll_));
    }
    // Enabled last, so the strip never appears at an old place.
    if (!beam->enabled())
        beam->SetEnabled(true);
}

ZV_REGISTER_TYPE(RailLink) {
    type.Field("magnet", &RailLink::magnet)
        .Field("beam", &RailLink::beam)
        .Field("width", &RailLink::width)
        .Field("height", &RailLink::height)
        .Field("gap", &RailLink::gap)
        .Field("speed", &RailLink::speed)
        .Field("tile", &RailLink::tile);
}

}  // namespace game
