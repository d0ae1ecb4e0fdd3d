// SPDX-License-Identifier: MIT
// The services controller: starts the social-network SDK, the progression/
// design event service and the attribution service; hands the advert manager
// to the game manager and fixes the frame rate; sends app events; reports the
// achievement; runs the cross-promotion (a list of promoted apps fetched from
// the endpoint and cached under "cpvideo", one app's video shown in the main
// menu's panel, the panel's tap opening the app's link).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"
#include "engine/platform/Analytics.h"
#include "game/screens/UIManager.h"
#include "game/services/CrossPromotion.h"

namespace zv {
class VideoPlayer;
class Text;
}  // namespace zv

namespace game {

class AdsManager;

// The cross-promotion panel of the main menu.
class CPVideo : public zv::Component {
public:
    zv::Ref<zv::VideoPlayer> videoPlayer;
    std::string urlClicked;
    zv::Ref<zv::Text> gameTitle;

    void Play(const std::string& title, const std::string& urlVideo, const std::string& urlClicked);
    // Also the panel's close control.
    void Stop();
    // The panel's tap: opens urlClicked with the platform (http and https only).
    void Clicked();
    // A video that cannot be fetched or decoded hides the panel (the player
    // has said why in the log).
    void Update() override;
};

class SDKController : public zv::SingletonComponent<SDKController, zv::Creation::Published> {
public:
    static constexpr const char* ENDPOINT_PATH = "/crosspromotion/serve_ads_video.php";
    static constexpr const char* CACHE_KEY = "cpvideo";
    static constexpr const char* ACHIEVEMENT_ID = "Achievement01";
    // The object the attribution service sends its callbacks to.
    static constexpr const char* ATTRIBUTION_RECEIVER = "AttributionCallbacks";
    static constexpr int FRAME_RATE = UIManager::FRAME_RATE;

    zv::Ref<AdsManager> adsManager;
    // Authoring values from Settings/Services.json. The key is never logged.
    std::string ATTRIBUTION_SDK_KEY;
    std::string ATTRIBUTION_PACKAGE_ANDROID;
    std::string ATTRIBUTION_ID_IOS;
    zv::Ref<CPVideo> cpVideo;
    std::string urlAds;
    std::string packageApp;
    std::optional<B_Apps> cpApps;
    std::optional<B_App> currentCpApp;
    int32_t platform = 1;
    // Bounds of one endpoint request.
    float fetchConnectTimeoutSeconds = 5.0f;
    float fetchTimeoutSeconds = 10.0f;
    int32_t maxAnswerBytes = 256 * 1024;
    bool isLoaded = false;
    int32_t roll = 0;

    SDKController();

    // Reached as every manager is, through SingletonComponent::Instance():
    // the one in the scene, never made by the call.

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Init();
    void SendAnalyticEvent(const std::string& eventName, const std::string& parameterName,
                           zv::AppEventValue value);
    void ShowCPVideo();
    void HideCPVideo();
    void LoadCPVideo();
    void LoginSocial();

    // The endpoint request: urlAds?pkg=<packageApp>&plt=<platform>, the
    // values percent-encoded.
    std::string RequestUrl() const;
    // Whether a fetch is waiting for the endpoint.
    bool fetching() const { return fetching_; }
    // False while the endpoint's host is empty or a placeholder (a name
    // under a reserved top-level domain that never resolves, such as the
    // shipped ".invalid" one): then nothing is fetched and no panel shown.
    bool crossPromotionOn() const { return crossPromotionOn_; }

private:
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<std::string>& achievements);
    // Starts the fetch routine unless one is already waiting.
    void StartFetch();
    zv::Routine Fetch();

    bool fetching_ = false;
    bool crossPromotionOn_ = false;
};

// Whether a cross-promotion host is one to ask: an http or https URL whose
// host name is not under a top-level domain reserved for names that never
// resolve (.invalid, .example, .test).
bool IsCrossPromotionHost(const std::string& host);

// Percent-encodes a query value (everything but unreserved characters).
std::string PercentEncode(const std::string& value);

}  // namespace game
