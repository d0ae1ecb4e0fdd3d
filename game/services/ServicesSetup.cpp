#include "game/services/ServicesSetup.h"

#include <memory>

#include "engine/core/Scene.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalNotificationManager.h"
#include "game/services/PlatformScreenServices.h"
#include "game/services/SDKController.h"

namespace game {

zv::GameObject* BuildServices(zv::Scene& scene) {
    zv::GameObject* services = scene.CreateGameObject("Services");
    services->dontDestroyOnLoad = true;
    // Authoring sets the references before the components wake.
    services->SetActive(false);
    auto* ads = services->AddComponent<AdsManager>();
    services->AddComponent<SDKController>()->adsManager = ads;
    services->AddComponent<LocalNotificationManager>();
    services->SetActive(true);
    // The screens' requests go to these services from now on, unless other
    // services are installed already (a test's recording form).
    if (dynamic_cast<LoggedScreenServices*>(&ScreenServices::Get()))
        ScreenServices::Install(std::make_unique<PlatformScreenServices>());
    return services;
}

}  // namespace game
