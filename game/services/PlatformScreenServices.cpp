// SPDX-License-Identifier: MIT
#include "game/services/PlatformScreenServices.h"

#include "engine/platform/Analytics.h"
#include "game/play/GameManager.h"
#include "game/screens/GameEvents.h"
#include "game/services/AdsManager.h"
#include "game/services/SDKController.h"

namespace game {

namespace {
// Null when there is no GameManager or it holds no advert manager, so callers test the result.
// SDKController::Awake is one place that hands the manager over.
AdsManager* Ads() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->adsManager.Get() : nullptr;
}
}  // namespace

void PlatformScreenServices::ShowBanner() {
    if (AdsManager* ads = Ads())
        ads->ShowBanner();
}

void PlatformScreenServices::ShowCPVideo() {
    if (SDKController* sdk = SDKController::Instance())
        sdk->ShowCPVideo();
}

void PlatformScreenServices::HideCPVideo() {
    if (SDKController* sdk = SDKController::Instance())
        sdk->HideCPVideo();
}

void PlatformScreenServices::ShowInterstitial() {
    if (AdsManager* ads = Ads())
        ads->ShowInterstitial();
}

bool PlatformScreenServices::IsRewardedVideoReady() {
    AdsManager* ads = Ads();
    return ads && ads->IsRewardedVideoReady();
}

// Without an advert manager both callbacks are dropped and neither runs, just as when no video is
// ready.
void PlatformScreenServices::ShowRewardedVideo(std::function<void()> earned,
                                               std::function<void()> cancelled) {
    AdsManager* ads = Ads();
    if (!ads)
        return;
    // Tested before the call below, which may change the state of the video. Only a request that
    // finds a loaded video is counted.
    if (ads->rewardedVideo && ads->rewardedVideo->IsLoaded())
        ++rewardedShown_;
    ads->ShowRewardedVideo(std::move(earned), std::move(cancelled));
}

void PlatformScreenServices::SendProgressionEvent(ProgressionStatus status, std::vector<std::string> parts) {
    // Makes both indexes below valid: a single part is followed by an empty string, and a third or
    // later part is dropped.
    parts.resize(2);
    zv::GameAnalytics::Get().ProgressionEvent(status, GameEvents::Version(), parts[0], parts[1]);
}

// Goes straight to the analytics service and so works without an SDKController, unlike
// SendAnalyticEvent, which needs one to reach the social SDK.
void PlatformScreenServices::SendDesignEvent(const std::string& eventName, float value) {
    zv::GameAnalytics::Get().DesignEvent(eventName, value);
}

void PlatformScreenServices::SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                                               const EventValue& value) {
    SDKController* sdk = SDKController::Instance();
    if (!sdk)
        return;
    // Moves the value from the screens' variant to the SDK's. The last branch takes whatever is
    // neither int nor bool for a string, so another alternative added to EventValue needs its own
    // branch here, or std::get throws.
    zv::AppEventValue boxed;
    if (const int* i = std::get_if<int>(&value))
        boxed = static_cast<int32_t>(*i);
    else if (const bool* b = std::get_if<bool>(&value))
        boxed = *b;
    else
        boxed = std::get<std::string>(value);
    sdk->SendAnalyticEvent(eventName, parameterName, std::move(boxed));
}

}  // namespace game
