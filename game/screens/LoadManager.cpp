// SPDX-License-Identifier: MIT
#include "game/screens/LoadManager.h"

#include "engine/resources/TypeRegistry.h"
#include "game/data/Quarvel.h"
#include "game/data/ResourceManager.h"
#include "game/data/SoundManager.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"

namespace game {

// Runs the boot as one coroutine whose steps wait for each other: screens, resources, sounds,
// screen setup, then the stage request and the main menu.
void LoadManager::Start() {
    StartRoutine(Init());
}

zv::Routine LoadManager::Init() {
    UIManager* ui = UIManager::Instance();
    if (!ui) {
        Quarvel::LogError("Boot: there is no screen controller; the game cannot start");
        co_return;
    }
    // The waits below span frames in which the screen manager may be destroyed. This reference is
    // tested after them, where the raw pointer could dangle.
    zv::Ref<UIManager> uiRef = ui;
    zv::Routine screens = ui->Preload();
    co_await screens;
    if (ResourceManager* resources = ResourceManager::Instance()) {
        zv::Routine skins = resources->Preload();
        co_await skins;
    }
    if (SoundManager* sound = SoundManager::Instance()) {
        zv::Routine preload = sound->Preload();
        co_await preload;
    }
    if (!uiRef)
        co_return;
    zv::Routine init = uiRef->LoadUIInit();
    co_await init;
    co_await zv::WaitForFixedUpdate{};
    if (!uiRef)
        co_return;
    // `useTestLevel` replaces the player's own level with `testLevel`.
    if (GameManager* gm = GameManager::Instance())
        gm->LoadStage(uiRef->useTestLevel ? uiRef->testLevel : uiRef->Level());
    co_await zv::WaitForFixedUpdate{};
    if (!uiRef)
        co_return;
    uiRef->LoadingComplete();
    uiRef->SetUIState(UISTATE::MAINMENU);
    // Set last, so an early exit from the boot leaves finished() false.
    finished_ = true;
}

ZV_REGISTER_TYPE(LoadManager) {}

}  // namespace game
