// SPDX-License-Identifier: MIT
#include "game/screens/CoinCountUp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/screens/UIManager.h"

namespace game {

// Turns elapsed time into a rising coin amount and writes it to a label. CountTo sets the target
// and restarts the clock, Update advances it and asks ValueAt for the amount, and Show records
// what is on the label so Update can tell when to stop.
int CoinCountUp::ValueAt(int target, float elapsed, float seconds) {
    target = std::max(target, 0);
    // The negated test also catches a NaN duration, and it keeps the division below from ever
    // seeing zero.
    if (!(seconds > 0.0f) || elapsed >= seconds)
        return target;
    if (!(elapsed > 0.0f))
        return 0;
    // Out-cubic: most of the amount goes by in the first third.
    const float u = 1.0f - elapsed / seconds;
    // For a target of 30 at 0.2 of 0.8 seconds, u is 0.75 and eased is about 0.578, so 17 is
    // shown.
    const float eased = 1.0f - u * u * u;
    // Floor, so the count reaches the target only when its time is up.
    const int value = static_cast<int>(std::floor(static_cast<double>(target) * eased));
    return std::clamp(value, 0, target);
}

std::string CoinCountUp::Label(int amount) {
    return "+" + std::to_string(amount);
}

void CoinCountUp::CountCoins() {
    UIManager* ui = UIManager::Instance();
    CountTo(ui ? ui->tempCoins : 0);
}

void CoinCountUp::CountTo(int value) {
    target_ = std::max(value, 0);
    elapsed_ = 0.0f;
    // A zero target has nothing to count, so "+0" is shown and Update stays idle.
    counting_ = target_ > 0;
    Show(counting_ ? 0 : target_);
}

void CoinCountUp::OnEnable() {
    counting_ = false;
    Show(0);
}

void CoinCountUp::Update() {
    if (!counting_)
        return;
    elapsed_ += zv::Time::unscaledDeltaTime;
    Show(ValueAt(target_, elapsed_, seconds));
    if (shown_ >= target_)
        counting_ = false;
}

void CoinCountUp::Show(int amount) {
    shown_ = amount;
    if (text)
        text->text = Label(amount);
}

ZV_REGISTER_TYPE(CoinCountUp) {
    type.Field("text", &CoinCountUp::text)
        .Field("seconds", &CoinCountUp::seconds)
        .Operation("CountCoins", &CoinCountUp::CountCoins);
}

}  // namespace game
