// SPDX-License-Identifier: MIT
#include "game/play/Coins.h"

#include "engine/anim/Tween.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/Feedback.h"
#include "game/screens/UIManager.h"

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
    zv::Ref<Coins> self = this;
    zv::Tween::Move(transform(), at + up, RISE_SECONDS).OnComplete([self] {
        if (!self)
            return;
        zv::Tween::Scale(self->transform(), glm::vec3(0.0f), SHRINK_SECONDS).OnComplete([self] {
            if (self)
                self->Pay();
        });
    });
    SpawnEffect("CoinsText", at);
}

void Coins::Pay() {
    UIManager* ui = UIManager::Instance();
    // Once the attempt is decided its payout is already shown or paid;
    // characters still moving behind the result must not change it.
    if (!ui || ui->isWin || ui->isLose)
        return;
    ui->tempCoins += VALUE;
}

ZV_REGISTER_TYPE(Coins) {}

}  // namespace game
