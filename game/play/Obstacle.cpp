// SPDX-License-Identifier: MIT
#include "game/play/Obstacle.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/Feedback.h"

namespace game {

void Obstacle::OnCollisionEnter(zv::Collision& collision) {
    zv::GameObject* other = collision.gameObject();
    bool character = other && other->CompareTag("MagnetableObject");
    // The body's object may be an untagged holder; its touching collider carries the tag.
    if (!character && collision.collider)
        character = collision.collider->gameObject().CompareTag("MagnetableObject");
    if (!character)
        return;
    PlaySound(SFX::HIT);
    Vibrate(100);
    SpawnEffect("RoundHit", other->transform().position());
}

ZV_REGISTER_TYPE(Obstacle) {}

}  // namespace game
