// SPDX-License-Identifier: MIT
#include "game/GameSetup.h"

#include <filesystem>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIFocus.h"
#include "game/DesignerLoop.h"
#include "game/data/CameraShake.h"
#include "game/data/ResourceManager.h"
#include "game/data/SoundManager.h"
#include "game/data/VibrateController.h"
#include "game/magnets/MagnetField.h"
#include "game/play/CourseCamera.h"
#include "game/play/GameManager.h"
#include "game/play/Scenery.h"
#include "game/screens/LoadManager.h"
#include "game/screens/PlayKeys.h"
#include "game/screens/UILoading.h"
#include "game/screens/UIManager.h"
#include "game/services/ServicesSetup.h"

namespace game {

// Assembles the game's persistent objects in an empty scene, then adds what one run's options ask
// for. The scene builder makes the managers, canvas, camera, sun and scenery, and marks each one
// dontDestroyOnLoad because stages load into the same scene. BuildScene runs it first, since the
// later steps reach the managers through Instance() and hang the loading screen under the canvas.
// Options travel from there as fields on UIManager, GameManager and the designer components, and
// ReplayWon reads the result back after the run. CreateScreens is a separate path that prepares
// the screens without the boot object.
void BuildGameplayScene(zv::Scene& scene) {
    zv::GameObject* managers = scene.CreateGameObject("Managers");
    managers->dontDestroyOnLoad = true;
    GameManager* gm = managers->AddComponent<GameManager>();
    gm->vibration = managers->AddComponent<VibrateController>();
    managers->AddComponent<MagnetField>();
    UIManager* ui = managers->AddComponent<UIManager>();
    managers->AddComponent<SoundManager>();
    managers->AddComponent<ResourceManager>();
    managers->AddComponent<PlayKeys>();
    // The keyboard and pad focus ring, in the coin's gold, round about the
    // round buttons and toggles.
    zv::UIFocus::ringSprite = "Sprites/UI/FocusRing";
    zv::UIFocus::roundSprites = {"Sprites/UI/Round", "Sprites/UI/Disc", "Sprites/UI/Pill"};
    zv::UIFocus::ringColor = {1.0f, 0.84f, 0.26f, 1.0f};

    zv::GameObject* canvas = scene.CreateGameObject("Canvas");
    canvas->dontDestroyOnLoad = true;
    canvas->AddComponent<zv::Canvas>();
    // BuildScene refuses to start while this pointer is null, and uses the canvas's transform as
    // the parent of the loading screen.
    ui->canvas = canvas;
    ui->canvasRT = canvas->AddComponent<zv::RectTransform>();

    // Looks down the course from behind its start, steep enough that the
    // whole course fits a portrait phone's width.
    zv::GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->dontDestroyOnLoad = true;
    // With the 58 degree pitch below, the middle of the view meets height 0 about 17 / tan(58°) =
    // 10.6 units ahead, near z = 5.1. Height, offset and pitch therefore have to be changed
    // together.
    camera->transform().SetPosition({0.0f, 17.0f, -5.5f});
    camera->transform().SetEulerAngles({58.0f, 0.0f, 0.0f});
    zv::Camera* view = camera->AddComponent<zv::Camera>();
    view->fieldOfView = 60.0f;
    view->backgroundColor = {0.55f, 0.78f, 0.95f, 1.0f};
    // The sky pass paints what the land leaves uncovered (Scenery).
    view->clearToColor = false;
    camera->AddComponent<CourseCamera>();
    camera->AddComponent<CameraShake>();

    zv::GameObject* light = scene.CreateGameObject("Sun");
    light->dontDestroyOnLoad = true;
    light->transform().SetEulerAngles({55.0f, -35.0f, 0.0f});
    light->AddComponent<zv::Light>();
    // The sky behind the course; the theme rotation recolours this material.
    auto* lighting = light->AddComponent<zv::RenderSettings>();
    lighting->skybox = zv::Resources::Load<zv::Material>(ResourceManager::SKY_MATERIAL);

    // The land round the course, outside it so the camera frames the course alone.
    zv::GameObject* scenery = scene.CreateGameObject("Scenery");
    scenery->dontDestroyOnLoad = true;
    scenery->AddComponent<Scenery>();
}

// A false return leaves the objects made so far in the scene, with nothing rolled back; both main
// functions end with status 1 on it.
bool BuildScene(zv::Engine& engine, const GameOptions& options) {
    zv::Scene& scene = engine.scene();
    BuildGameplayScene(scene);
    BuildServices(scene, options.advert);
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->canvas) {
        zv::Log::Error("The screen controller is missing; the game cannot start");
        return false;
    }
    // Level 0 leaves the test fields untouched here, though a stage file sets them further down.
    if (options.level > 0) {
        ui->useTestLevel = true;
        ui->testLevel = options.level;
    }
    zv::GameObject* loading =
        zv::Instantiate(std::string(UIManager::UI_PATH) + "UILoading", &ui->canvas->transform());
    if (!loading) {
        zv::Log::Error("The loading screen is missing; the game cannot start");
        return false;
    }
    ui->UILoading = loading;
    ui->uiLoading = loading->GetComponent<UILoading>();

    zv::GameObject* boot = scene.CreateGameObject("Boot");
    boot->dontDestroyOnLoad = true;
    boot->AddComponent<LoadManager>();
    if (!options.stageFile.empty() || options.replay) {
        // The designer's loop.
        zv::GameObject* designer = scene.CreateGameObject("Designer");
        designer->dontDestroyOnLoad = true;
        // A stage file without a level is played as level 2; with --level 5 it is played as level
        // 5.
        int level = options.level > 0 ? options.level : 2;
        if (!options.stageFile.empty()) {
            std::error_code ec;
            // The error_code overload reports failure through ec instead of throwing, and the path
            // is then kept as it was given. The absolute form keeps the watcher on the same file
            // even if the working directory changes.
            std::filesystem::path file = std::filesystem::absolute(options.stageFile, ec);
            GameManager::Instance()->stageFile = ec ? options.stageFile : file.string();
            // A designer's run: played as a level with a countdown unless
            // --level says otherwise, and the player's record is left alone.
            ui->useTestLevel = true;
            ui->testLevel = level;
            ui->designerRun = true;
            // The same number as testLevel, so a reload after an edit plays under the same level
            // as the first load.
            designer->AddComponent<StageFileWatch>()->level = level;
        }
        if (options.replay) {
            std::string file = options.stageFile;
            if (file.empty() && options.level >= 1 && options.level <= GameManager::MAX_STAGE)
                file = zv::Paths::DataFolder() + "/Map/default/" + std::to_string(options.level) + ".txt";
            if (file.empty()) {
                zv::Log::Error("--replay needs --level 1-30 or --stage-file");
                return false;
            }
            auto* replay = designer->AddComponent<SolutionReplay>();
            replay->file = file;
            replay->name = options.stageFile.empty()
                               ? "stage " + std::to_string(options.level)
                               : std::filesystem::path(options.stageFile).filename().string();
            replay->quitAtOutcome = options.quitAfterReplay;
        }
    }
    return true;
}

// A replay still PENDING, for instance when the frames ran out first, counts as false just like
// NOT_WON. Only a run without a SolutionReplay gives nullopt.
std::optional<bool> ReplayWon(zv::Engine& engine) {
    auto* replay = engine.scene().FindObjectOfType<SolutionReplay>();
    if (!replay)
        return std::nullopt;
    return replay->outcome() == SolutionReplay::Outcome::WON;
}

// As a coroutine it keeps only the two pointers, so the manager and the flag must outlive it, and
// neither may be null. The flag is written once, after the last wait, so a caller has to clear it
// beforehand.
zv::Routine CreateScreens(UIManager* ui, bool* done) {
    zv::Routine screens = ui->Preload();
    co_await screens;
    // Without a ResourceManager the skins are skipped and the screens are still initialised.
    if (ResourceManager* resources = ResourceManager::Instance()) {
        zv::Routine skins = resources->Preload();
        co_await skins;
    }
    zv::Routine init = ui->LoadUIInit();
    co_await init;
    *done = true;
}

}  // namespace game
