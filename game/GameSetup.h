// Builds the game's scene in a fresh engine, from the command line's choices.
#pragma once

namespace zv {
class Engine;
}

namespace game {

struct GameOptions {
    // 0: the normal start; otherwise play this level directly.
    int level = 0;
};

// False (logged) when the scene could not be built.
bool BuildScene(zv::Engine& engine, const GameOptions& options);

}  // namespace game
