// SPDX-License-Identifier: MIT
// The attempt in play: how many characters the stage has and how many are
// home, its time limit, its outcome flags and the coins picked up and not
// yet paid. The screen controller owns the one attempt (its fields
// `tempCoins`, `kibboWinCounter`, `kibboLength`, `timer`, `isWin`, `isLose`
// and `isCheckLose` are references into it); the play layer reaches it,
// and tells the screens what happened to it, through AttemptEvents.
//
// The pending coins change only through the operations below, each named
// for the moment it serves; their one payout path is TakeCoins (the screen
// controller's AddCoins credits what it returns to the record).
#pragma once

#include <cstdint>

namespace game {

class Attempt {
public:
    int32_t kibboWinCounter = 0;
    int32_t kibboLength = 0;
    // The attempt's time limit, seconds (the stage's, or the extra time).
    float timer = 0.0f;
    bool isWin = false;
    bool isLose = false;
    // Set once a loss has been acted on, so it is acted on once.
    bool isCheckLose = false;

    const int32_t& tempCoins() const { return tempCoins_; }
    // True while the result screen is up: its amount is settled and a coin
    // landing now is not added (the screen controller sets it).
    bool coinsSettled = false;

    // A coin of the course landed; false (and nothing added) once settled.
    bool CollectCoin(int32_t value);
    // The win and reward screens: the amount they pay, set or scaled
    // before the payout begins (sums stop at the coin limit).
    void SetCoins(int32_t coins);
    void MultiplyCoins(int factor);
    void AddCoins(int32_t coins);
    // The payout: the pending coins, now cleared.
    int32_t TakeCoins();
    // A new stage starts with nothing pending.
    void DropCoins() { tempCoins_ = 0; }

private:
    int32_t tempCoins_ = 0;
};

}  // namespace game
