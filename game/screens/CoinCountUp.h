// SPDX-License-Identifier: MIT
// A coin amount that counts up on a label, from 0 to its value, fast at
// first and slowing as it arrives, so a result screen's earned coins tick up
// as the panel lands. The screen's entrance animation calls CountCoins (the
// attempt's coins, `tempCoins`); the count runs in real time, so it also
// runs while the game is paused.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Text;
}

namespace game {

class CoinCountUp : public zv::Component {
public:
    static constexpr float SECONDS = 0.8f;

    zv::Ref<zv::Text> text;
    // Seconds from 0 to the value.
    float seconds = SECONDS;

    // Counts up to the coins the attempt has earned (`UIManager::tempCoins`).
    void CountCoins();
    // Counts up from 0 to `value` (a negative value counts to 0).
    void CountTo(int value);
    // The amount shown now.
    int shown() const { return shown_; }
    bool counting() const { return counting_; }

    // Every visit starts from nothing, until the count begins.
    void OnEnable() override;
    void Update() override;

    // The amount shown `elapsed` seconds into a count to `target` lasting
    // `seconds`: 0 at the start, never past the target, never lower than an
    // earlier moment's, the target itself from `seconds` on.
    static int ValueAt(int target, float elapsed, float seconds);
    // The label's text for an amount ("+30").
    static std::string Label(int amount);

private:
    void Show(int amount);

    int target_ = 0;
    int shown_ = 0;
    float elapsed_ = 0.0f;
    bool counting_ = false;
};

}  // namespace game
