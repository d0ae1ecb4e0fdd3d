// SPDX-License-Identifier: MIT
// Builds the game's scene in a fresh engine, from the command line's choices.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Routine.h"

namespace zv {
class Engine;
class Scene;
}  // namespace zv

namespace game {

class UIManager;

struct GameOptions {
    // 0: the normal start; otherwise the boot loads this level (the record's
    // own level is left as it is).
    int level = 0;
    // A stage file from any path, played instead of the level's own and
    // loaded again whenever it changes on disk.
    std::string stageFile;
    // Tap the stored solution of the stage once it has loaded.
    bool replay = false;
    // End the program once the replay's outcome is known (a headless run).
    bool quitAfterReplay = false;
    // "interstitial" or "rewarded": show that advert once one has loaded.
    std::string advert;
};

// False (logged) when the scene could not be built.
bool BuildScene(zv::Engine& engine, const GameOptions& options);

// With --replay: whether the stored solution was played to a win; nullopt
// when the run has no replay.
std::optional<bool> ReplayWon(zv::Engine& engine);

// The managers and the stage's surroundings a level is played in: the game
// manager (first, so it updates before any stage object), the screen
// controller, sound and effect managers, the force solver, the vibration
// service, the UI root the screens are created under, a camera, the sky and
// a light. Stages load into it; BuildScene adds the loading screen and the
// boot that creates the screens.
void BuildGameplayScene(zv::Scene& scene);

// The screens as the boot makes them (every screen from its template, the
// skins preloaded, each screen's Init), without the boot's waits, sounds or
// stage load: for tools and tests that play a stage without booting. Sets
// *done at the end.
zv::Routine CreateScreens(UIManager* ui, bool* done);

}  // namespace game
