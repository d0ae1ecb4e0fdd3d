// SPDX-License-Identifier: MIT
#include "game/rewards/CoinParticle.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/data/CoinMath.h"
#include "game/data/Quarvel.h"
#include "game/data/SoundManager.h"
#include "game/data/VibrateController.h"
#include "game/play/GameManager.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIWin.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIManager.h"

namespace game {

void CoinParticle::TweenCoin() {
    BeginFlight(false);
}

void CoinParticle::TweenCoin1() {
    BeginFlight(true);
}

// Only records that a payout is owed; no coin moves yet. Call it after the holder has been shown,
// because OnEnable clears the pending state and a pause before the flight would then credit
// nothing.
void CoinParticle::BeginPayout(bool reward) {
    pending_ = true;
    pendingReward_ = reward;
}

int CoinParticle::LiveCoins() const {
    int n = 0;
    for (const auto& c : coin)
        n += c ? 1 : 0;
    return n;
}

void CoinParticle::PayRest() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    int64_t owed = 0;
    if (flying_) {
        // In flight, tempCoins is already one coin's share. With a share of 5 and three of ten
        // coins landed, 7 * 5 = 35 is still owed. The cast makes the product 64-bit.
        owed = static_cast<int64_t>(unpaidShares_) * ui->tempCoins;
    } else if (pending_) {
        // The flight has not started: it would split the win's reward into
        // tenths, dropping the remainder, and pay one share per coin.
        const int64_t share = pendingReward_ ? ui->tempCoins : ui->tempCoins / 10;
        // Matches what the flight would have paid: a win of 57 with ten coins gives a share of 5
        // and owes 50, not 57.
        owed = share * LiveCoins();
    } else {
        return;
    }
    // The payout is closed before anything is credited, so a quit that follows a pause finds
    // nothing owed. flying_ stays set: coins in the air still land, adding 0 each because
    // tempCoins is now 0, and the flight still hands back to its screen.
    pending_ = false;
    unpaidShares_ = 0;
    ui->attempt.TakeCoins();
    if (owed <= 0)
        return;
    Quarvel::Log("CoinParticle: the payout is cut short; " + std::to_string(owed) +
                 " coins credited at once");
    ui->CreditCoins(owed);
}

void CoinParticle::OnApplicationPause(bool paused) {
    if (paused)
        PayRest();
}

void CoinParticle::OnApplicationQuit() {
    PayRest();
}

void CoinParticle::BeginFlight(bool reward) {
    // Done before the check below, so a refused start stops the animator too. OnEnable turns it on
    // again at the next visit.
    if (anim)
        anim->SetEnabled(false);
    if (flying_) {
        Quarvel::LogWarning("CoinParticle: a flight is already paying out; the second start is ignored");
        return;
    }
    // Set before the routine starts, so a second start is refused from this moment on.
    flying_ = true;
    StartRoutine(Flight(reward));
}

// Records each coin's authored place and scale for OnEnable. An empty entry still gets a
// placeholder, which keeps the three lists aligned by index.
void CoinParticle::Awake() {
    for (auto& c : coin) {
        startPositions_.push_back(c ? c->transform().localPosition() : glm::vec3(0.0f));
        startScales_.push_back(c ? c->transform().localScale() : glm::vec3(1.0f));
    }
}

void CoinParticle::OnEnable() {
    // A holder shown again starts a new visit, whatever became of the last one.
    flying_ = false;
    pending_ = false;
    unpaidShares_ = 0;
    for (size_t i = 0; i < coin.size() && i < startPositions_.size(); ++i) {
        if (!coin[i])
            continue;
        // A tween left over from the last visit would go on moving the coin away from the place
        // restored below.
        zv::Tween::Kill(coin[i]->transform());
        coin[i]->transform().SetLocalPosition(startPositions_[i]);
        coin[i]->transform().SetLocalScale(startScales_[i]);
        coin[i]->SetActive(false);
    }
    // The last flight stopped the holder's animation where it had shrunk the
    // holder's own coin away; running it again poses that coin afresh.
    if (anim && !anim->enabled())
        anim->SetEnabled(true);
}

void CoinParticle::ClaimReward() {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->uiReward)
        ui->uiReward->ClaimItem();
}

glm::vec3 CoinParticle::Destination(const zv::GameObject& firstCoin) const {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->uiCoin || !ui->uiCoin->bubble) {
        zv::Log::Error("CoinParticle: no coin counter to fly to; the coins stay where they are");
        return firstCoin.transform().localPosition();
    }
    // The bubble's place seen from the coins' parent, so the coins meet it
    // wherever the counter and the holder sit on the screen.
    const zv::Transform& bubble = ui->uiCoin->bubble->transform();
    // The result is a local position in the first coin's parent. With no parent, local and world
    // positions are the same, so the bubble's position is used directly.
    const zv::Transform* space = firstCoin.transform().parent();
    return space ? space->InverseTransformPoint(bubble.position()) : bubble.position();
}

// Launches the coins 0.1 s apart, each flying for 0.5 s. The 9th leaves at about 0.8 s and lands
// at 1.3 s; a 10th lands at about 1.4 s, inside the 0.5 s the finish routines wait, so its share
// is credited before the screen takes over.
zv::Routine CoinParticle::Flight(bool reward) {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        co_return;
    zv::GameObject* first = nullptr;
    for (auto& c : coin) {
        if (c) {
            first = c.Get();
            break;
        }
    }
    if (!first) {
        zv::Log::Error("CoinParticle: the holder has no coins; nothing flies");
        flying_ = false;
        co_return;
    }
    // Worked out once for the whole flight, so the coins are expected to share the first coin's
    // parent.
    const glm::vec3 destination = Destination(*first);
    // From here on tempCoins means one coin's share, which Credit and PayRest rely on: 120 becomes
    // 12. There is no wait between this and the share count below, so PayRest cannot see one
    // changed without the other.
    if (!reward)
        ui->attempt.SetCoins(ui->tempCoins / 10);
    pending_ = false;
    unpaidShares_ = LiveCoins();
    // A tween may complete after this component is gone, so the callback tests this reference
    // before using it.
    zv::Ref<CoinParticle> self = this;
    int number = 0;
    for (size_t i = 0; i < coin.size(); ++i) {
        // Counts places in the list, empty ones included, so the entry at index 8 is the one that
        // ends the flight.
        ++number;
        zv::GameObject* c = coin[i].Get();
        if (!c)
            continue;
        const bool finish = number == FINISH_COIN;
        zv::Tween::Move(c->transform(), destination, FLIGHT_SECONDS).OnComplete([self, finish, reward] {
            if (!self)
                return;
            if (finish)
                reward ? self->FinishCoin() : self->FinishCoinWin();
            else
                reward ? self->VibCoin1() : self->VibCoin();
        });
        zv::Tween::Scale(c->transform(), {0.5f, 0.5f, 0.0f}, FLIGHT_SECONDS);
        co_await zv::WaitForSeconds{COIN_INTERVAL};
    }
    if (coin.size() < static_cast<size_t>(FINISH_COIN))
        zv::Log::Error("CoinParticle: only ", coin.size(), " coins; the flight never reaches its end");
}

void CoinParticle::Credit() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    if (GameManager* gm = GameManager::Instance(); gm && gm->vibration)
        gm->vibration->Vib(COIN_VIBRATION_MS);
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(SFX::COIN);
    // Stays at 0 for coins that land after PayRest has settled the payout.
    if (unpaidShares_ > 0)
        --unpaidShares_;
    ui->CreditCoins(ui->tempCoins);
    if (ui->uiCoin)
        ui->uiCoin->SetTextCoins();
}

void CoinParticle::VibCoin() {
    Credit();
}

void CoinParticle::VibCoin1() {
    Credit();
}

void CoinParticle::FinishCoinWin() {
    StartRoutine(FinishWinRoutine());
}

void CoinParticle::FinishCoin() {
    StartRoutine(FinishRewardRoutine());
}

zv::Routine CoinParticle::FinishWinRoutine() {
    // The 9th coin of a win pays its own share here. On the reward screen that share is left to
    // UIReward::ClaimItem1 instead.
    Credit();
    for (auto& c : coin) {
        if (c)
            c->SetActive(false);
    }
    co_await zv::WaitForSeconds{FINISH_DELAY};
    flying_ = false;
    unpaidShares_ = 0;
    UIManager* ui = UIManager::Instance();
    if (ui && ui->uiWin)
        ui->uiWin->ClaimItem();
}

zv::Routine CoinParticle::FinishRewardRoutine() {
    co_await zv::WaitForSeconds{FINISH_DELAY};
    // The closing step pays the last share.
    flying_ = false;
    // Cleared before the screen is called: ClaimItem1 pays the last share itself, and a pause
    // after that must not find it still owed. If PayRest ran during the wait, tempCoins is 0 and
    // the closing step adds nothing.
    unpaidShares_ = 0;
    UIManager* ui = UIManager::Instance();
    if (ui && ui->uiReward)
        ui->uiReward->ClaimItem1();
}

ZV_REGISTER_TYPE(CoinParticle) {
    type.Field("coin", &CoinParticle::coin)
        .Field("anim", &CoinParticle::anim)
        .Operation("TweenCoin", &CoinParticle::TweenCoin)
        .Operation("TweenCoin1", &CoinParticle::TweenCoin1)
        .Operation("VibCoin", &CoinParticle::VibCoin)
        .Operation("VibCoin1", &CoinParticle::VibCoin1)
        .Operation("FinishCoinWin", &CoinParticle::FinishCoinWin)
        .Operation("FinishCoin", &CoinParticle::FinishCoin)
        .Operation("ClaimReward", &CoinParticle::ClaimReward);
}

}  // namespace game
