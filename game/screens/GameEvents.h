// SPDX-License-Identifier: MIT
// Every analytics event the game sends, in one place: every screen sends
// its events through these operations, and nothing else spells an event's
// name.
//
// Three kinds leave the game: progression events (start, complete, fail;
// first part the application's version, second the level as "00000") and
// design events (a name and a float) go to the progression/design event
// service; app events (a name and one named parameter) go to the
// social-network SDK. All of them go out through the screens' services
// seam (ScreenServices), which the services layer answers
// (PlatformScreenServices: the analytics service and
// SDKController::SendAnalyticEvent). Where an event is both a design and an
// app event, the design event goes first, with the same number as a float.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/Analytics.h"

namespace game {

class GameEvents {
public:
    // The application's version string (the project's version, ZV_VERSION),
    // the first part of every progression event.
    static const char* Version();
    // At least five digits, zero-padded ("00007", "123456"): the game's one
    // five-digit form, for levels and seconds in progression events.
    static std::string Format00000(int value);

    static void Design(const std::string& eventName, float value);
    static void App(const std::string& eventName, const std::string& parameterName, zv::AppEventValue value);

    // Progression: the Play button and every fade to gameplay once its stage
    // has loaded; the win routine (with the remaining time, rounded); LoseGame.
    static void ProgressionStart(int level);
    static void ProgressionComplete(int level, float remainingSeconds);
    static void ProgressionFail(int level);

    static void GameCompleted(int level);
    static void GameFailed(int level);
    static void ShowInterstitial(int32_t interstitialCount);
    // Win screen: coins before the bonus on the tap, after it on success.
    static void ClickClaim2X(int32_t coins);
    static void ClickClaim3X(int32_t coins);
    static void SuccessClaim2X(int32_t coins);
    static void SuccessClaim3X(int32_t coins);
    // Lose screen. The extra-time button sends the design event only.
    static void ClickRevive(int32_t level);
    static void SuccessRevived(int32_t level);
    static void ClickNoBomb(int32_t level);
    static void SuccessNoBomb(int32_t level);
    // Reward screen: the level's coins on the tap, plus 100 on success.
    static void ClickClaimReward(int32_t coins);
    static void SuccessClaimReward(int32_t coins);
    // Settings switches.
    static void Sound(bool on);
    static void Vibration(bool on);

private:
    static void DesignAndApp(const std::string& eventName, const std::string& parameterName, int32_t value);
};

}  // namespace game
