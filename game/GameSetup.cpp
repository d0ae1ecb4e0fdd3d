#include "game/GameSetup.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"

namespace game {

bool BuildScene(zv::Engine& engine, const GameOptions& options) {
    zv::GameObject* root = engine.scene().CreateGameObject("Game");
    root->dontDestroyOnLoad = true;
    if (options.level > 0) zv::Log::Info("Level ", options.level, " requested");
    return true;
}

}  // namespace game
