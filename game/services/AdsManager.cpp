// SPDX-License-Identifier: MIT
#include "game/services/AdsManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/Quarvel.h"
#include "game/play/GameManager.h"
#include "game/screens/GameEvents.h"
#include "game/services/ServiceSettings.h"

namespace game {

using zv::AdEventType;
using zv::AdFormat;

// Loads, shows and replaces the banner, interstitial and rewarded adverts. Start initialises the
// SDK and requests one of each; showing a full-screen advert pauses the game's audio. The close
// and reward handlers only set flags and request the next advert, and Update acts on those flags
// by running the caller's action and releasing the audio. Shown adverts move to kept lists when
// replaced, and are freed at a later show once closed.
AdsManager::AdsManager() {
    ServiceSettings s = ServiceSettings::Current();
    APP_ID_ANDROID = s.APP_ID_ANDROID;
    BANNER_ANDROID = s.BANNER_ANDROID;
    INTERSTITIAL_ANDROID = s.INTERSTITIAL_ANDROID;
    REWARDED_VIDEO_ANDROID = s.REWARDED_VIDEO_ANDROID;
    APP_ID_IOS = s.APP_ID_IOS;
    BANNER_IOS = s.BANNER_IOS;
    INTERSTITIAL_IOS = s.INTERSTITIAL_IOS;
    REWARDED_VIDEO_IOS = s.REWARDED_VIDEO_IOS;
}

void AdsManager::Start() {
    zv::AdsSdk& sdk = zv::AdsSdk::Get();
    // Initialisation comes before the requests, which create their adverts through the same SDK.
    sdk.Initialize(APP_ID_ANDROID);
    sdk.SetApplicationMuted(true);
    RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
}

void AdsManager::Update() {
    if (closeRewarded) {
        // The outcome is decided at the close, not when the reward is reported. A reward flagged
        // by then runs the earned action; otherwise the cancelled action runs. Clearing
        // claimRewarded keeps one reward from paying for the next video too.
        if (claimRewarded) {
            if (actionEarnReward)
                actionEarnReward();
            claimRewarded = false;
        } else if (actionCancelReward) {
            actionCancelReward();
        }
        closeRewarded = false;
    }
    if (adsClosed) {
        // Audio is released here, on the game's own update, for interstitials and rewarded videos
        // alike.
        adsClosed = false;
        zv::AudioListener::SetPause(false);
    }
}

void AdsManager::RequestBanner() {
    bannerView = zv::AdsSdk::Get().Create(AdFormat::BANNER, BANNER_ANDROID);
    bannerView->On(AdEventType::LOADED, [this](const std::string&) { HandleOnBannerAdLoaded(); });
    bannerView->On(AdEventType::FAILED_TO_LOAD, [this](const std::string& m) { HandleOnAdFailedToLoad(m); });
    bannerView->On(AdEventType::OPENING, [this](const std::string&) { HandleOnAdOpened(); });
    bannerView->On(AdEventType::CLOSED, [this](const std::string&) { HandleOnAdClosed(); });
    bannerView->On(AdEventType::LEAVING_APPLICATION,
                   [this](const std::string&) { HandleOnAdLeavingApplication(); });
    // Handlers are attached before loading so that no early event is missed. The hide that follows
    // keeps the banner out of sight until ShowBanner.
    bannerView->Load();
    bannerView->Hide();
}

void AdsManager::ShowBanner() {
    if (bannerView)
        bannerView->Show();
}

void AdsManager::HideBanner() {
    if (bannerView)
        bannerView->Hide();
}

void AdsManager::RequestInterstitial() {
    // Must come before the assignment below, which destroys whatever interstitial still holds.
    // This runs from the closed handler of the shown advert, so that advert has to outlive the
    // call. One that was never shown is simply replaced.
    KeepShown(interstitial, shownInterstitials_);
    interstitial = zv::AdsSdk::Get().Create(AdFormat::INTERSTITIAL, INTERSTITIAL_ANDROID);
    interstitial->On(AdEventType::LOADED, [this](const std::string&) { HandleOnAdLoaded(); });
    interstitial->On(AdEventType::FAILED_TO_LOAD,
                     [this](const std::string& m) { HandleOnAdFailedToLoad(m); });
    interstitial->On(AdEventType::OPENING, [this](const std::string&) { HandleOnAdOpened(); });
    interstitial->On(AdEventType::CLOSED, [this](const std::string&) { HandleOnInterstitialAdClosed(); });
    interstitial->On(AdEventType::LEAVING_APPLICATION,
                     [this](const std::string&) { HandleOnAdLeavingApplication(); });
    interstitial->Load();
}

void AdsManager::ShowInterstitial() {
    if (!interstitial)
        return;
    // An ask that finds nothing loaded requests a new advert and is not counted towards the
    // interval below.
    if (!interstitial->IsLoaded()) {
        RequestInterstitial();
        DisableSoundForAds(false);
        return;
    }
    ++intCount;
    // Only each third counted ask shows an advert: counts 4 and 5 return here, while 6 goes on
    // because 6 % 3 is 0.
    if (intCount % 3 != 0)
        return;
    // Closed adverts are freed here, outside their own handlers. One that has not closed yet stays
    // in the list.
    std::erase_if(shownInterstitials_, [](const auto& advert) { return advert->closed(); });
    interstitial->Show();
    DisableSoundForAds(true);
    // Counts adverts shown, unlike intCount, which counts asks; the event carries this number.
    ++interstitialCount;
    GameEvents::ShowInterstitial(interstitialCount);
}

// Requests an advert only when there is none; one still loading is left alone and gives false.
bool AdsManager::IsLoadedInterstitial() {
    if (interstitial)
        return interstitial->IsLoaded();
    RequestInterstitial();
    return false;
}

void AdsManager::RequestRewardedVideo() {
    // Same rule as for interstitials: the closed and failed-to-show handlers request a new video
    // while the old one is still reporting, so a shown one is kept rather than destroyed.
    KeepShown(rewardedVideo, shownRewarded_);
    rewardedVideo = zv::AdsSdk::Get().Create(AdFormat::REWARDED, REWARDED_VIDEO_ANDROID);
    rewardedVideo->On(AdEventType::LOADED, [this](const std::string&) { HandleOnAdLoaded(); });
    rewardedVideo->On(AdEventType::OPENING, [this](const std::string&) { HandleOnAdOpened(); });
    rewardedVideo->On(AdEventType::CLOSED, [this](const std::string&) { HandleRewardedOnAdClosed(); });
    rewardedVideo->On(AdEventType::EARNED_REWARD, [this](const std::string&) { HandleUserEarnedReward(); });
    rewardedVideo->On(AdEventType::FAILED_TO_LOAD,
                      [this](const std::string&) { HandleRewardedOnAdFailedToLoad(); });
    rewardedVideo->On(AdEventType::FAILED_TO_SHOW,
                      [this](const std::string&) { HandleRewardedOnAdFailedToShow(); });
    rewardedVideo->Load();
}

// More than a query: a false answer has also replaced the current video with a new request.
bool AdsManager::IsRewardedVideoReady() {
    if (rewardedVideo && rewardedVideo->IsLoaded())
        return true;
    RequestRewardedVideo();
    return false;
}

void AdsManager::ShowRewardedVideo(Action earned, Action cancelled) {
    // rewardedVideo is null after a failed load, so this ask starts a new request and makes sure
    // the audio is running.
    if (!rewardedVideo) {
        RequestRewardedVideo();
        DisableSoundForAds(false);
        return;
    }
    // When no video is ready, neither action is stored or called, so a caller must not wait for
    // one of them.
    if (!IsRewardedVideoReady())
        return;
    // Stored before the show, since Update looks them up when the video closes.
    actionEarnReward = std::move(earned);
    actionCancelReward = std::move(cancelled);
    // Earlier videos that have closed are done with: a reward they report
    // from now on no longer counts.
    std::erase_if(shownRewarded_, [](const auto& advert) { return advert->closed(); });
    rewardedVideo->Show();
    DisableSoundForAds(true);
}

void AdsManager::KeepShown(std::unique_ptr<zv::Advert>& current,
                           std::vector<std::unique_ptr<zv::Advert>>& kept) {
    // After the move current is null, ready for the caller to assign the new advert. An advert
    // never shown stays in current.
    if (current && current->wasShown())
        kept.push_back(std::move(current));
}

void AdsManager::DisableSoundForAds(bool isDisable) {
    zv::AudioListener::SetPause(isDisable);
}

void AdsManager::HandleOnBannerAdLoaded() {}

void AdsManager::HandleOnAdLoaded() {
    Quarvel::Log("HandleAdLoaded event received");
}

void AdsManager::HandleOnAdFailedToLoad(const std::string& message) {
    Quarvel::Log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdsManager::HandleOnAdOpened() {
    Quarvel::Log("HandleAdOpened event received");
}

void AdsManager::HandleOnAdClosed() {
    Quarvel::Log("HandleAdClosed event received");
}

void AdsManager::HandleOnInterstitialAdClosed() {
    Quarvel::Log("HandleAdClosed event received");
    // The next advert starts loading as soon as this one closes, to give it time before the next
    // ask.
    RequestInterstitial();
    adsClosed = true;
}

void AdsManager::HandleOnAdLeavingApplication() {
    Quarvel::Log("HandleAdLeavingApplication event received");
}

void AdsManager::HandleUserEarnedReward() {
    // Only noted here; the earned action waits until the video has closed.
    claimRewarded = true;
}

void AdsManager::HandleRewardedOnAdClosed() {
    // Update reads this flag together with claimRewarded to choose between the two actions.
    closeRewarded = true;
    RequestRewardedVideo();
    adsClosed = true;
}

void AdsManager::HandleRewardedOnAdFailedToLoad() {
    rewardedVideo.reset();
}

void AdsManager::HandleRewardedOnAdFailedToShow() {
    RequestRewardedVideo();
    // The show paused the game's audio and no close will come to release it.
    DisableSoundForAds(false);
}

// Passes the call on to the game manager's adverts object, and does nothing when either is absent.
// The ask still goes through the count in ShowInterstitial, so a call does not always show an
// advert.
void InterstitialScript::CallInterstitial() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->adsManager)
        gm->adsManager->ShowInterstitial();
}

ZV_REGISTER_TYPE(AdsManager) {
    type.Field("APP_ID_ANDROID", &AdsManager::APP_ID_ANDROID)
        .Field("BANNER_ANDROID", &AdsManager::BANNER_ANDROID)
        .Field("INTERSTITIAL_ANDROID", &AdsManager::INTERSTITIAL_ANDROID)
        .Field("REWARDED_VIDEO_ANDROID", &AdsManager::REWARDED_VIDEO_ANDROID)
        .Field("APP_ID_IOS", &AdsManager::APP_ID_IOS)
        .Field("BANNER_IOS", &AdsManager::BANNER_IOS)
        .Field("INTERSTITIAL_IOS", &AdsManager::INTERSTITIAL_IOS)
        .Field("REWARDED_VIDEO_IOS", &AdsManager::REWARDED_VIDEO_IOS)
        .Operation("ShowBanner", &AdsManager::ShowBanner)
        .Operation("HideBanner", &AdsManager::HideBanner)
        .Operation("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Operation("DisableSoundForAds", &AdsManager::DisableSoundForAds);
}

ZV_REGISTER_TYPE(InterstitialScript) {
    type.Operation("CallInterstitial", &InterstitialScript::CallInterstitial);
}

}  // namespace game
