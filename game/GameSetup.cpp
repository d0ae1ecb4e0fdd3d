#include "game/GameSetup.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/ResourceManager.h"
#include "game/data/SoundManager.h"
#include "game/magnets/MagnetField.h"
#include "game/play/CourseCamera.h"
#include "game/play/GameManager.h"
#include "game/play/UIGameplay.h"
#include "game/screens/UIManager.h"
#include "game/services/Quarvel.h"
#include "game/services/ServicesSetup.h"
#include "game/services/VibrateController.h"

namespace game {

namespace {

// Plays a level straight away, once the screen controller has loaded the
// player record in its own start (this component is created after it, so it
// starts after it). Until the win and lose screens exist it also carries the
// player on: a while after a win the next level loads, after a loss the same
// one again.
class DirectLevelStart : public zv::Component {
public:
    // 0: the level of the player's record.
    int level = 0;
    // Seconds the outcome stays on screen before the next attempt.
    float outcomeSeconds = 2.5f;

    void Start() override {
        UIManager* ui = UIManager::Instance();
        if (!ui)
            return;
        if (level > 0) {
            // The test switch: this level is played first, and the record's
            // level stays the player's own.
            ui->useTestLevel = true;
            ui->testLevel = level;
        }
        Play(ui->useTestLevel ? ui->testLevel : ui->Level());
    }

    void Update() override {
        UIManager* ui = UIManager::Instance();
        if (!ui || (ui->currState != UISTATE::WIN && ui->currState != UISTATE::LOSE)) {
            waited_ = 0.0f;
            return;
        }
        waited_ += zv::Time::unscaledDeltaTime;
        if (waited_ < outcomeSeconds)
            return;
        waited_ = 0.0f;
        // After a win the record's (saved) level follows; after a loss the
        // level just played again.
        int next = ui->currState == UISTATE::WIN || played_ <= 0 ? ui->Level() : played_;
        Quarvel::Log(
            std::string(ui->currState == UISTATE::WIN ? "Level won; next: " : "Level lost; again: ") +
            std::to_string(next));
        Play(next);
    }

private:
    void Play(int n) {
        UIManager* ui = UIManager::Instance();
        GameManager* gm = GameManager::Instance();
        if (!ui || !gm)
            return;
        ui->SetUIState(UISTATE::GAMEPLAY);
        played_ = n;
        gm->LoadStage(n);
    }

    float waited_ = 0.0f;
    int played_ = 0;
};

ZV_REGISTER_TYPE(DirectLevelStart) {
    type.Field("level", &DirectLevelStart::level).Field("outcomeSeconds", &DirectLevelStart::outcomeSeconds);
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
    camera->AddComponent<CourseCamera>();

    zv::GameObject* light = scene.CreateGameObject("Sun");
    light->dontDestroyOnLoad = true;
    light->transform().SetEulerAngles({55.0f, -35.0f, 0.0f});
    light->AddComponent<zv::Light>();
}

bool BuildScene(zv::Engine& engine, const GameOptions& options) {
    zv::Scene& scene = engine.scene();
    zv::GameObject* root = scene.CreateGameObject("Game");
    root->dontDestroyOnLoad = true;
    BuildGameplayScene(scene);
    BuildServices(scene);
    root->AddComponent<DirectLevelStart>()->level = options.level;
    return true;
}

}  // namespace game
