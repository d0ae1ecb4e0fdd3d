#include "game/GameSetup.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/ResourceManager.h"
#include "game/data/SoundManager.h"
#include "game/magnets/MagnetField.h"
#include "game/play/GameManager.h"
#include "game/play/UIGameplay.h"
#include "game/screens/UIManager.h"
#include "game/services/VibrateController.h"

namespace game {

namespace {

// Plays one level straight away, once the screen controller has loaded the
// player record in its own start (this component is created after it, so it
// starts after it).
class DirectLevelStart : public zv::Component {
public:
    int level = 1;

    void Start() override {
        UIManager* ui = UIManager::Instance();
        GameManager* gm = GameManager::Instance();
        if (!ui || !gm)
            return;
        // Played, not saved: the record keeps the player's own level until a win.
        ui->userData.level = level;
        ui->SetUIState(UISTATE::GAMEPLAY);
        gm->LoadStage(level);
    }
};

ZV_REGISTER_TYPE(DirectLevelStart) {
    type.Field("level", &DirectLevelStart::level);
}

}  // namespace

void BuildGameplayScene(zv::Scene& scene) {
    zv::GameObject* managers = scene.CreateGameObject("Managers");
    managers->dontDestroyOnLoad = true;
    GameManager* gm = managers->AddComponent<GameManager>();
    gm->vibration = managers->AddComponent<VibrateController>();
    managers->AddComponent<MagnetField>();
    UIManager* ui = managers->AddComponent<UIManager>();
    managers->AddComponent<SoundManager>();
    managers->AddComponent<ResourceManager>();

    zv::GameObject* gameplay = scene.CreateGameObject("UIGameplay", &managers->transform());
    ui->UIGameplay = gameplay;
    ui->uiGameplay = gameplay->AddComponent<UIGameplay>();

    zv::GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->dontDestroyOnLoad = true;
    camera->transform().SetPosition({0.0f, 17.0f, -5.5f});
    camera->transform().SetEulerAngles({58.0f, 0.0f, 0.0f});
    zv::Camera* view = camera->AddComponent<zv::Camera>();
    view->fieldOfView = 60.0f;
    view->backgroundColor = {0.55f, 0.78f, 0.95f, 1.0f};
    view->clearToColor = true;

    zv::GameObject* light = scene.CreateGameObject("Sun");
    light->dontDestroyOnLoad = true;
    light->transform().SetEulerAngles({55.0f, -35.0f, 0.0f});
    light->AddComponent<zv::Light>();
}

bool BuildScene(zv::Engine& engine, const GameOptions& options) {
    zv::Scene& scene = engine.scene();
    zv::GameObject* root = scene.CreateGameObject("Game");
    root->dontDestroyOnLoad = true;
    if (options.level > 0) {
        BuildGameplayScene(scene);
        root->AddComponent<DirectLevelStart>()->level = options.level;
    }
    return true;
}

}  // namespace game
