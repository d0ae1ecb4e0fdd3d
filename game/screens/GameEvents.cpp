// SPDX-License-Identifier: MIT
#include "game/screens/GameEvents.h"

#include <cmath>
#include <cstdio>

#include "game/screens/ScreenServices.h"

#ifndef ZV_VERSION
// Turns game moments into named analytics events and passes them to ScreenServices. The named
// operations sit on three routes: Design for a name with a float, App for a name with one typed
// parameter, and the progression calls for levels as padded text. DesignAndApp joins the first two
// for events that need both.
#define ZV_VERSION "0.0.0"
#endif

namespace game {

const char* GameEvents::Version() {
    return ZV_VERSION;
}

// The width counts a minus sign, so -7 becomes "-0007". The longest int takes 11 characters, which
// fits the buffer with its terminator.
std::string GameEvents::Format00000(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%05d", value);
    return text;
}

void GameEvents::Design(const std::string& eventName, float value) {
    ScreenServices::Get().SendDesignEvent(eventName, value);
}

void GameEvents::App(const std::string& eventName, const std::string& parameterName,
                     zv::AppEventValue value) {
    // The variant is unpacked by its exact type, so a bool stays a bool and is not sent as a
    // number. A float loses its fraction on the way, 2.9 becoming 2, and whatever is left must be
    // a string.
    EventValue boxed;
    if (const int32_t* i = std::get_if<int32_t>(&value))
        boxed = static_cast<int>(*i);
    else if (const bool* b = std::get_if<bool>(&value))
        boxed = *b;
    else if (const float* f = std::get_if<float>(&value))
        boxed = static_cast<int>(*f);
    else
        boxed = std::get<std::string>(value);
    ScreenServices::Get().SendAnalyticEvent(eventName, parameterName, boxed);
}

void GameEvents::DesignAndApp(const std::string& eventName, const std::string& parameterName, int32_t value) {
    // A float holds whole numbers exactly up to 16,777,216; beyond that the design event's number
    // may be rounded while the app event keeps the exact integer.
    Design(eventName, static_cast<float>(value));
    App(eventName, parameterName, value);
}

void GameEvents::ProgressionStart(int level) {
    ScreenServices::Get().SendProgressionEvent(ProgressionStatus::START, {Format00000(level)});
}

// Halves round away from zero, so 12.5 seconds left is sent as "00013".
void GameEvents::ProgressionComplete(int level, float remainingSeconds) {
    ScreenServices::Get().SendProgressionEvent(
        ProgressionStatus::COMPLETE,
        {Format00000(level), Format00000(static_cast<int>(std::lround(remainingSeconds)))});
}

void GameEvents::ProgressionFail(int level) {
    ScreenServices::Get().SendProgressionEvent(ProgressionStatus::FAIL, {Format00000(level)});
}

// Goes out as an app event alone, as GameFailed does; the matching progression events are separate
// calls.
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
// The bool reaches App as a bool, so the parameter keeps its on/off type.
void GameEvents::Sound(bool on) {
    App("Sound", "Sound", on);
}
void GameEvents::Vibration(bool on) {
    App("Vibration", "Vibration", on);
}

}  // namespace game
