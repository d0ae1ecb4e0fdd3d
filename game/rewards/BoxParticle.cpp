// SPDX-License-Identifier: MIT
#include "game/rewards/BoxParticle.h"

#include "engine/resources/TypeRegistry.h"
#include "game/rewards/UIReward.h"
#include "game/screens/UIManager.h"

namespace game {

// Undoes what OnActive switched on, so a box shown a second time does not start with the effect
// visible.
void BoxParticle::OnEnable() {
    if (particleEffect)
        particleEffect->SetActive(false);
}

void BoxParticle::OnActive() {
    if (particleEffect)
        particleEffect->SetActive(true);
}

// The coins' animation ends in CoinParticle::ClaimReward, which has the reward screen pay; nothing
// is credited here.
void BoxParticle::CallCoins() {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->uiReward)
        ui->uiReward->PlayCoinAnim();
}

ZV_REGISTER_TYPE(BoxParticle) {
    type.Field("particleEffect", &BoxParticle::particleEffect)
        .Operation("OnActive", &BoxParticle::OnActive)
        .Operation("CallCoins", &BoxParticle::CallCoins);
}

}  // namespace game
