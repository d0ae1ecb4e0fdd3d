// SPDX-License-Identifier: MIT
// The one component that talks to the advertising SDK. It keeps one banner,
// one interstitial and one rewarded video, requesting a new one whenever the
// current one has been used or has failed; shows the banner from the end of
// loading on, an interstitial on every third request, and rewarded videos
// for the bonus buttons of the result screens.
//
// Rewarded contract: ShowRewardedVideo(earned, cancelled) shows a video when
// one is ready; in the first frame after the video closes exactly one of the
// two callbacks runs, on the main thread: `earned` when the reward was
// reported before that frame, otherwise `cancelled`. With no video ready
// neither ever runs for that call. A later call replaces the stored pair.
//
// The SDK works on its own thread, but its events reach the handlers below
// at the engine's event point on the main thread, so the flags are written
// and read on the main thread only. Events of an advert that has been
// replaced before it was shown are dropped; a shown advert is kept until it
// has closed and another has been shown, so its close (and a reward it
// reports after the close) still count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Ads.h"

namespace game {

class AdsManager : public zv::Component {
public:
    using Action = std::function<void()>;

    std::unique_ptr<zv::Advert> bannerView;
    std::unique_ptr<zv::Advert> interstitial;
    std::unique_ptr<zv::Advert> rewardedVideo;

    // Authoring values, read from Settings/Ads.json when constructed.
    std::string APP_ID_ANDROID;
    std::string BANNER_ANDROID;
    std::string INTERSTITIAL_ANDROID;
    std::string REWARDED_VIDEO_ANDROID;
    std::string APP_ID_IOS;
    std::string BANNER_IOS;
    std::string INTERSTITIAL_IOS;
    std::string REWARDED_VIDEO_IOS;

    Action actionEarnReward;
    Action actionCancelReward;

    int32_t interstitialCount = 0;
    int32_t intCount = 0;
    bool claimRewarded = false;
    bool closeRewarded = false;
    bool adsClosed = false;

    AdsManager();

    void Start() override;
    void Update() override;

    void ShowBanner();
    void HideBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    bool IsLoadedInterstitial();
    void RequestRewardedVideo();
    bool IsRewardedVideoReady();
    void ShowRewardedVideo(Action earned, Action cancelled);
    void DisableSoundForAds(bool isDisable);

    // SDK event handlers.
    void HandleOnBannerAdLoaded();
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnInterstitialAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleUserEarnedReward();
    void HandleRewardedOnAdClosed();
    void HandleRewardedOnAdFailedToLoad();
    void HandleRewardedOnAdFailedToShow();

private:
    void RequestBanner();
    // Keeps a replaced advert that was shown, for its close and reward
    // events; drops those already closed before an earlier show of theirs.
    static void KeepShown(std::unique_ptr<zv::Advert>& current,
                          std::vector<std::unique_ptr<zv::Advert>>& kept);
    std::vector<std::unique_ptr<zv::Advert>> shownInterstitials_;
    std::vector<std::unique_ptr<zv::Advert>> shownRewarded_;
};

// Lets authored animations and controls ask for an interstitial by name.
class InterstitialScript : public zv::Component {
public:
    void CallInterstitial();
};

}  // namespace game
