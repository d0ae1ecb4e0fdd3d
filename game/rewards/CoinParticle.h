// SPDX-License-Identifier: MIT
// The coin flight of a payout: the coins of the holder fly one after another
// to the coin counter, and each arrival credits one coin's share of the
// reward with a sound and a short vibration. The win screen's holder
// animation ("CoinHolder") calls TweenCoin, the reward screen's
// ("CoinHolder1") TweenCoin1. The 9th coin ends the flight and hands back to
// the screen; coins still in the air then still credit their share.
//
// The win flight splits the reward into tenths itself; the reward screen
// has already reduced it to one coin's value. With ten coins either flight
// credits the whole reward.
//
// Each arrival saves the record, so a game closed half way through would
// keep the new level and lose the coins still in the air. From the moment a
// screen starts a payout (BeginPayout) until its flight hands back, a quit
// or a pause of the application (the window losing focus included) credits
// everything the payout still owes at once, with one save; the coins that
// arrive afterwards add nothing more.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {
class Animator;
}

namespace game {

class CoinParticle : public zv::Component {
public:
    // The coin that ends a flight, counting from 1.
    static constexpr int FINISH_COIN = 9;
    static constexpr float FLIGHT_SECONDS = 0.5f;
    static constexpr float COIN_INTERVAL = 0.1f;
    static constexpr float FINISH_DELAY = 0.5f;
    static constexpr int COIN_VIBRATION_MS = 50;

    // The coin images, in flight order.
    std::vector<zv::Ref<zv::GameObject>> coin;
    // The holder's animator whose animation starts the flight.
    zv::Ref<zv::Animator> anim;

    // The screen has started this holder's payout: its burst animation plays
    // and calls TweenCoin or TweenCoin1 when it ends. `reward` is the reward
    // screen's payout, whose `tempCoins` is already one coin's value.
    void BeginPayout(bool reward);
    // Credits what the payout still owes, in one save, and sets `tempCoins`
    // to 0 so that nothing later pays it again. Nothing owed: does nothing.
    void PayRest();

    // A flight started while one is still paying is refused (logged): a
    // reward is split and paid once.
    void TweenCoin();
    void TweenCoin1();
    // One coin has arrived: its share goes into the balance.
    void VibCoin();
    void VibCoin1();
    void FinishCoinWin();
    void FinishCoin();
    // The end of the reward screen's coin entry ("EnterCoin"): the screen
    // pays the advert claim.
    void ClaimReward();

    void Awake() override;
    // Every visit starts with the coins hidden at their authored places and
    // the holder's animation running again, so the holder looks as it did
    // before its first flight.
    void OnEnable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    bool IsFlying() const { return flying_; }

private:
    void BeginFlight(bool reward);
    zv::Routine Flight(bool reward);
    zv::Routine FinishWinRoutine();
    zv::Routine FinishRewardRoutine();
    // Where the coin counter's bubble is, in the coins' own space.
    glm::vec3 Destination(const zv::GameObject& firstCoin) const;
    void Credit();

    // The coins that credit a share: the holder's coins that exist.
    int LiveCoins() const;

    // From the start of a flight until it hands back to its screen.
    bool flying_ = false;
    // Between BeginPayout and the start of the flight.
    bool pending_ = false;
    bool pendingReward_ = false;
    // Shares of the flight not credited yet (the reward screen's closing
    // step pays the last one).
    int unpaidShares_ = 0;
    std::vector<glm::vec3> startPositions_;
    std::vector<glm::vec3> startScales_;
};

}  // namespace game
