// SPDX-License-Identifier: MIT
#include "game/screens/CoinFlock.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"

namespace game {

// Remembers where the coins rest, sends them to the counter on request and puts them back on each
// enable. Awake has to store the rest pose before OnEnable uses it, or the flock would be reset to
// the default origin and unit scale.
void CoinFlock::Awake() {
    if (flock) {
        startPosition_ = flock->transform().localPosition();
        startScale_ = flock->transform().localScale();
    }
}

void CoinFlock::OnEnable() {
    if (!flock)
        return;
    // Stops a flight left from the last visit first; otherwise it would keep moving the flock
    // after the reset.
    zv::Tween::Kill(flock->transform());
    flock->transform().SetLocalPosition(startPosition_);
    flock->transform().SetLocalScale(startScale_);
}

void CoinFlock::FlyToCounter() {
    UIManager* ui = UIManager::Instance();
    if (!flock)
        return;
    if (!ui || !ui->uiCoin || !ui->uiCoin->bubble) {
        zv::Log::Warning("CoinFlock: no coin counter to fly to; the coins stay where they are");
        return;
    }
    // The bubble's place seen from the flock's parent, wherever the counter
    // and the holder sit on the screen.
    const glm::vec3 bubble = ui->uiCoin->bubble->transform().position();
    const zv::Transform* space = flock->transform().parent();
    // Without a parent, local and world space are the same, so the world position serves as it is.
    const glm::vec3 to = space ? space->InverseTransformPoint(bubble) : bubble;
    zv::Tween::Move(flock->transform(), to, seconds).SetEase(zv::Ease::IN_QUAD);
    // Shares the move's duration and easing, so the coins reach their smallest size as they
    // arrive.
    zv::Tween::Scale(flock->transform(), glm::vec3(ARRIVAL_SCALE), seconds).SetEase(zv::Ease::IN_QUAD);
}

ZV_REGISTER_TYPE(CoinFlock) {
    type.Field("flock", &CoinFlock::flock)
        .Field("seconds", &CoinFlock::seconds)
        .Operation("FlyToCounter", &CoinFlock::FlyToCounter);
}

}  // namespace game
