// SPDX-License-Identifier: MIT
#include "game/play/KibboReaction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetField.h"
#include "game/play/GameManager.h"
#include "game/play/RootObject.h"

namespace game {

namespace {
// The figure's face looks along its local -z, towards the camera at rest.
const glm::vec3 FRONT(0.0f, 0.0f, -1.0f);
const glm::vec3 UP(0.0f, 1.0f, 0.0f);
}  // namespace

// Records the figure's pose at rest. Update builds each frame's pose from these values, so offsets
// do not pile up. Without a "Figure" child, figure_ stays empty and Update returns early.
void KibboReaction::Start() {
    if (zv::Transform* f = transform().Find("Figure")) {
        figure_ = &f->gameObject();
        restPosition_ = f->localPosition();
        restScale_ = f->localScale();
        restRotation_ = f->localRotation();
    }
    magnet_ = gameObject().GetComponentInChildren<Magnet>(true);
    ro_ = gameObject().GetComponent<RootObject>();
}

zv::Transform* KibboReaction::figure() const {
    return figure_ ? &figure_->transform() : nullptr;
}

Magnet* KibboReaction::PullingMagnet(const std::vector<zv::Ref<Magnet>>& magnets, const Magnet& own) {
    Magnet* best = nullptr;
    float bestDistance = 0.0f;
    glm::vec3 at = own.transform().position();
    const zv::Transform* owner = own.transform().parent();
    for (const zv::Ref<Magnet>& ref : magnets) {
        Magnet* m = ref.Get();
        // Ownership is judged by own's parent: magnets below that transform are skipped. Without a
        // parent, only own itself is ruled out.
        if (!m || m == &own || !m->isMagnetActive || m->MagneticPole == own.MagneticPole ||
            m->MagnetForce < MagnetField::SOURCE_THRESHOLD || (owner && m->transform().IsChildOf(*owner))) {
            continue;
        }
        float d = glm::length(m->transform().position() - at);
        // Forces within 1e-4 count as equal. Of force 5.0 at distance 4 and 5.0 at distance 2 the
        // second wins, but 5.1 at distance 9 beats both.
        if (!best || m->MagnetForce > best->MagnetForce + 1e-4f ||
            (std::abs(m->MagnetForce - best->MagnetForce) <= 1e-4f && d < bestDistance)) {
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

void KibboReaction::OnCollisionEnter(zv::Collision& collision) {
    // A wall: a contact whose normal lies mostly level, met at speed.
    glm::vec3 n(collision.normal.x, 0.0f, collision.normal.z);
    // A floor-like normal such as (0.6, 0.8, 0) is ignored. The length test keeps normalize from
    // dividing by zero.
    if (std::abs(collision.normal.y) > 0.6f || glm::length(n) < 1e-4f)
        return;
    n = glm::normalize(n);
    // Positive when the relative velocity runs against the normal: (-3, 0, 0) with normal (1, 0,
    // 0) gives 3.
    float into = -glm::dot(collision.relativeVelocity, n);
    // Several contacts can arrive between two updates; the fastest one is kept.
    if (into > pending_.hitSpeed) {
        pending_.hit = true;
        pending_.hitNormal = n;
        pending_.hitSpeed = into;
    }
}

void KibboReaction::Update() {
    zv::Transform* f = figure();
    if (!f)
        return;
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    // Takes the hit gathered since the last frame and clears it, so Step receives it once.
    ReactionInput in = pending_;
    pending_ = ReactionInput{};
    if (auto* body = gameObject().GetComponent<zv::Rigidbody>())
        in.velocity = body->velocity();
    in.finished = ro_ && ro_->isFinish;
    GameManager* gm = GameManager::Instance();
    Magnet* own = magnet_.Get();
    // When this is true, own and gm are both non-null, which the PullingMagnet call below relies
    // on.
    in.pulled = own && own->isMagnetActive && gm && gm->IsAllmagnetFalse();
    const ReactionPose& pose = reaction_.Step(in, dt);

    Magnet* pulling = in.pulled && !in.finished ? PullingMagnet(gm->magnets, *own) : nullptr;
    target_ = pulling;
    glm::quat root = transform().rotation();
    // The identity turn: with no magnet pulling, the figure swings back to its rest facing.
    glm::quat want(1.0f, 0.0f, 0.0f, 0.0f);
    // The front is taken at rest, without yaw_, so the result is the whole turn from rest and not
    // a step from the present facing.
    if (pulling)
        want = FaceTowards(f->position(), pulling->transform().position(), root * (restRotation_ * FRONT));
    // Makes the turn independent of frame rate: at turnRate 9 and dt 1/60, k is about 0.139, and
    // two such steps cover the same share as one of 1/30, about 0.259.
    float k = 1.0f - std::exp(-turnRate * dt);
    yaw_ = glm::normalize(glm::slerp(yaw_, want, k));

    // The lean is about a level axis of the world; the body turns only about y.
    glm::quat lean = glm::angleAxis(pose.tilt, glm::inverse(root) * pose.tiltAxis);
    glm::quat spin = glm::angleAxis(pose.spin, UP);
    // Applied from right to left: rest pose, spin, turn to the magnet, then lean. With the lean
    // last, the turn does not swing its axis round.
    f->SetLocalRotation(lean * yaw_ * spin * restRotation_);
    f->SetLocalPosition(restPosition_ + glm::vec3(0.0f, pose.lift, 0.0f));
    f->SetLocalScale(restScale_ * pose.scale);
}

ZV_REGISTER_TYPE(KibboReaction) {
    type.Field("turnRate", &KibboReaction::turnRate);
}

}  // namespace game
