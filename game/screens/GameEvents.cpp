// SPDX-License-Identifier: MIT
#include "game/screens/GameEvents.h"

#include <cmath>
#include <cstdio>

#include "game/services/SDKController.h"

#ifndef ZV_GAME_VERSION
#define ZV_GAME_VERSION "0.0.0"
#endif

namespace game {

const char* GameEvents::Version() {
    return ZV_GAME_VERSION;
}

std::string GameEvents::Format00000(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", value);
    return text;
}

void GameEvents::Design(const std::string& eventName, float value) {
    zv::GameAnalytics::Get().DesignEvent(eventName, value);
}

void GameEvents::App(const std::string& eventName, const std::string& parameterName,
                     zv::AppEventValue value) {
    if (SDKController* sdk = SDKController::Instance())
        sdk->SendAnalyticEvent(eventName, parameterName, std::move(value));
}

void GameEvents::DesignAndApp(const std::string& eventName, const std::string& parameterName, int32_t value) {
    Design(eventName, static_cast<float>(value));
    App(eventName, parameterName, value);
}

void GameEvents::ProgressionStart(int level) {
    zv::GameAnalytics::Get().ProgressionEvent(zv::ProgressionStatus::START, Version(), Format00000(level));
}

void GameEvents::ProgressionComplete(int level, float remainingSeconds) {
    zv::GameAnalytics::Get().ProgressionEvent(zv::ProgressionStatus::COMPLETE, Version(), Format00000(level),
                                              Format00000(static_cast<int>(std::lround(remainingSeconds))));
}

void GameEvents::ProgressionFail(int level) {
    zv::GameAnalytics::Get().ProgressionEvent(zv::ProgressionStatus::FAIL, Version(), Format00000(level));
}

void GameEvents::GameCompleted(int level) {
    App("GameCompleted", "Level", static_cast<int32_t>(level));
}
void GameEvents::GameFailed(int level) {
    App("GameFailed", "Level", static_cast<int32_t>(level));
}
void GameEvents::ShowInterstitial(int32_t count) {
    DesignAndApp("ShowInterstitial", "InterstitialCount", count);
}
void GameEvents::ClickClaim2X(int32_t coins) {
    DesignAndApp("ClickClaim2X", "Coins", coins);
}
void GameEvents::ClickClaim3X(int32_t coins) {
    DesignAndApp("ClickClaim3X", "Coins", coins);
}
void GameEvents::SuccessClaim2X(int32_t coins) {
    DesignAndApp("SuccessClaim2X", "Coins", coins);
}
void GameEvents::SuccessClaim3X(int32_t coins) {
    DesignAndApp("SuccessClaim3X", "Coins", coins);
}
void GameEvents::ClickRevive(int32_t level) {
    Design("ClickRevive", static_cast<float>(level));
}
void GameEvents::SuccessRevived(int32_t level) {
    DesignAndApp("SuccessRevived", "Level", level);
}
void GameEvents::ClickNoBomb(int32_t level) {
    DesignAndApp("ClickNoBomb", "Level", level);
}
void GameEvents::SuccessNoBomb(int32_t level) {
    DesignAndApp("SuccessNoBomb", "Level", level);
}
void GameEvents::ClickClaimReward(int32_t coins) {
    DesignAndApp("ClickClaimReward", "Coins", coins);
}
void GameEvents::SuccessClaimReward(int32_t coins) {
    DesignAndApp("SuccessClaimReward", "Coins", coins);
}
void GameEvents::Sound(bool on) {
    App("Sound", "Sound", on);
}
void GameEvents::Vibration(bool on) {
    App("Vibration", "Vibration", on);
}

}  // namespace game
