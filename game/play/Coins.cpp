// SPDX-License-Identifier: MIT
#include "game/play/Coins.h"

#include "engine/anim/Tween.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/Quarvel.h"
#include "game/play/Attempt.h"
#include "game/play/AttemptEvents.h"
#include "game/play/Feedback.h"

namespace game {

void Coins::OnTriggerEnter(zv::Collider& other) {
    if (!other.gameObject().CompareTag("MagnetableObject"))
        return;
    PlaySound(SFX::COIN);
    Vibrate(100);
    if (zv::Collider* own = GetComponent<zv::Collider>())
        own->SetEnabled(false);
    glm::vec3 at = transform().position();
    glm::vec3 up(0.0f, RISE, 0.0f);
    SpawnEffect("StarExplosionOrange", at + up);
    // Whether it counts is settled at the touch. A character still rolling
    // behind a won level collects the coin but earns nothing: the win's
    // amount is settled. One touched while the attempt is lost counts, as
    // extra time continues that attempt without the coin on the course
    // (a retry starts again from nothing anyway).
    const Attempt* attempt = AttemptEvents::InPlay();
    bool counts = attempt && !attempt->isWin;
    zv::Ref<Coins> self = this;
    zv::Tween::Move(transform(), at + up, RISE_SECONDS).OnComplete([self, counts] {
        if (!self)
            return;
        zv::Tween::Scale(self->transform(), glm::vec3(0.0f), SHRINK_SECONDS).OnComplete([self, counts] {
            if (self && counts)
                self->Pay();
        });
    });
    SpawnEffect("CoinsText", at);
}

void Coins::Pay() {
    Attempt* attempt = AttemptEvents::InPlay();
    if (!attempt)
        return;
    // A coin touched before the win lands 0.8 s later, inside the win delay,
    // so it is always in the amount the win or reward screen reads when it
    // opens. That screen then shows and pays what it read: a payout landing
    // once it is up would change an amount already offered, and is dropped.
    if (!attempt->CollectCoin(VALUE))
        Quarvel::Log("Coin landed after the result screen opened; not paid");
}

ZV_REGISTER_TYPE(Coins) {}

}  // namespace game
