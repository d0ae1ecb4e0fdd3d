// SPDX-License-Identifier: MIT
#include "game/play/Attempt.h"

#include "engine/core/Scene.h"
#include "game/data/CoinMath.h"
#include "game/play/AttemptEvents.h"

namespace game {

// Keeps the coin total of an attempt, and links the attempt to the rest of the scene through a
// published slot. Once coinsSettled is set a pickup is refused, while SetCoins, MultiplyCoins and
// AddCoins still change the total. Publish has to come first: until then Of, Current and InPlay
// give nullptr.
bool Attempt::CollectCoin(int32_t value) {
    if (coinsSettled)
        return false;
    tempCoins_ = SumCoins(tempCoins_, value);
    return true;
}

void Attempt::SetCoins(int32_t coins) {
    tempCoins_ = coins;
}

void Attempt::MultiplyCoins(int factor) {
    // The game:: prefix is needed, since the member of the same name hides the free function here.
    tempCoins_ = game::MultiplyCoins(tempCoins_, factor);
}

void Attempt::AddCoins(int32_t coins) {
    tempCoins_ = SumCoins(tempCoins_, coins);
}

int32_t Attempt::TakeCoins() {
    int32_t coins = tempCoins_;
    // Emptied as it is read, so a second call returns 0 and the same coins are not paid out twice.
    tempCoins_ = 0;
    return coins;
}

AttemptEvents* AttemptEvents::Of(zv::Scene& scene) {
    AttemptEvents* slot = scene.FindSystem<AttemptEvents>();
    return slot && slot->attempt_ ? slot : nullptr;
}

AttemptEvents* AttemptEvents::Current() {
    zv::Scene* scene = zv::Scene::Active();
    return scene ? Of(*scene) : nullptr;
}

Attempt* AttemptEvents::InPlay() {
    AttemptEvents* events = Current();
    return events ? events->attempt_ : nullptr;
}

void AttemptEvents::Publish(zv::Scene& scene, Attempt* attempt, Answers answers) {
    AttemptEvents& slot = scene.GetSystem<AttemptEvents>();
    // Only the pointer is kept, so the attempt must outlive the slot's use of it, up to Withdraw.
    slot.attempt_ = attempt;
    slot.answers_ = std::move(answers);
}

void AttemptEvents::Withdraw(zv::Scene& scene, const Attempt* attempt) {
    AttemptEvents* slot = scene.FindSystem<AttemptEvents>();
    // A withdrawal for an attempt that has since been replaced leaves the newer one in place.
    if (!slot || slot->attempt_ != attempt)
        return;
    slot->attempt_ = nullptr;
    slot->answers_ = {};
}

namespace {
void Raise(const std::function<void()>& answer) {
    // Any answer may be left unset; calling an empty std::function would throw.
    if (answer)
        answer();
}
}  // namespace

void AttemptEvents::LastCharacterArrived() const {
    Raise(answers_.lastCharacterArrived);
}
void AttemptEvents::BombReachedFinish() const {
    Raise(answers_.bombReachedFinish);
}
void AttemptEvents::ElectromagnetSwitched() const {
    Raise(answers_.electromagnetSwitched);
}
void AttemptEvents::CountdownFrame() const {
    Raise(answers_.countdownFrame);
}
void AttemptEvents::StageWired() const {
    Raise(answers_.stageWired);
}

}  // namespace game
