// SPDX-License-Identifier: MIT
// Makes a character's figure react (Reaction.h): fed each frame from its
// body's velocity, its wall hits, its own magnet and the finish, and turned
// to face the electromagnet that pulls it while it is pulled. It moves only
// the "Figure" child of the skin, the model: the body, its colliders and
// whatever the simulation reads stay as they are. Put on each skin as the
// character is dressed.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/play/Reaction.h"

namespace zv {
class Rigidbody;
class Transform;
}  // namespace zv

namespace game {

class Magnet;
class RootObject;

class KibboReaction : public zv::Component {
public:
    // How quickly the face turns to its target, per second.
    float turnRate = 9.0f;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(zv::Collision& collision) override;

    // Of the active magnets in `magnets`, the one that pulls `own` hardest:
    // an opposite pole strong enough to act, not on the same owner; the
    // strongest, and of equals the nearest. nullptr when none pulls.
    static Magnet* PullingMagnet(const std::vector<zv::Ref<Magnet>>& magnets, const Magnet& own);

    const Reaction& reaction() const { return reaction_; }
    // The figure's turn about y now, and the magnet it is turning to (or none).
    const glm::quat& facing() const { return yaw_; }
    Magnet* target() const { return target_.Get(); }
    zv::Transform* figure() const;

private:
    zv::Ref<zv::GameObject> figure_;
    zv::Ref<Magnet> magnet_;
    zv::Ref<RootObject> ro_;
    zv::Ref<Magnet> target_;
    glm::vec3 restPosition_{0.0f};
    glm::vec3 restScale_{1.0f};
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat yaw_{1.0f, 0.0f, 0.0f, 0.0f};
    ReactionInput pending_;
    Reaction reaction_;
};

}  // namespace game
