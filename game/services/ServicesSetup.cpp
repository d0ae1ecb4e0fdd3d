// SPDX-License-Identifier: MIT
#include "game/services/ServicesSetup.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalNotificationManager.h"
#include "game/services/PlatformScreenServices.h"
#include "game/services/SDKController.h"

namespace game {

namespace {

// Shows one advert of a kind as soon as one has loaded: an interstitial
// through the advert manager's pacing (its third request shows it), a
// rewarded video with callbacks that say how it ended.
class AdvertPreview : public zv::Component {
public:
    std::string kind;

    void Update() override {
        if (done_ || !ads_)
            return;
        if (kind == "rewarded") {
            if (!ads_->rewardedVideo || !ads_->rewardedVideo->IsLoaded())
                return;
            ads_->ShowRewardedVideo([] { zv::Log::Info("Advert preview: reward earned"); },
                                    [] { zv::Log::Info("Advert preview: closed before the reward"); });
            done_ = true;
        } else if (kind == "interstitial") {
            if (!ads_->interstitial || !ads_->interstitial->IsLoaded())
                return;
            for (int request = 0; request < 3; ++request)
                ads_->ShowInterstitial();
            done_ = true;
        }
    }

    zv::Ref<AdsManager> ads_;

private:
    bool done_ = false;
};

}  // namespace

zv::GameObject* BuildServices(zv::Scene& scene, const std::string& advert) {
    zv::GameObject* services = scene.CreateGameObject("Services");
    services->dontDestroyOnLoad = true;
    // Authoring sets the references before the components wake.
    services->SetActive(false);
    auto* ads = services->AddComponent<AdsManager>();
    services->AddComponent<SDKController>()->adsManager = ads;
    services->AddComponent<LocalNotificationManager>();
    if (!advert.empty()) {
        auto* preview = services->AddComponent<AdvertPreview>();
        preview->kind = advert;
        preview->ads_ = ads;
    }
    services->SetActive(true);
    // The screens' requests go to these services from now on, unless other
    // services are installed already (a test's recording form).
    if (dynamic_cast<LoggedScreenServices*>(&ScreenServices::Get()))
        ScreenServices::Install(std::make_unique<PlatformScreenServices>());
    return services;
}

}  // namespace game
