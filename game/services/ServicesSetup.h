// SPDX-License-Identifier: MIT
// The game's outside services as the first scene holds them: the advert
// manager, the services controller (which hands the advert manager to the
// game manager) and the daily reminder, on one object that lives for the
// whole run.
#pragma once

#include <string>

namespace zv {
class Scene;
class GameObject;
}  // namespace zv

namespace game {

// `advert` ("interstitial" or "rewarded"; empty: none) is shown as soon as
// one has loaded, for a look at the advert in the window.
zv::GameObject* BuildServices(zv::Scene& scene, const std::string& advert = {});

}  // namespace game
