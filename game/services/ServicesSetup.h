// The game's outside services as the first scene holds them: the advert
// manager, the services controller (which hands the advert manager to the
// game manager) and the daily reminder, on one object that lives for the
// whole run.
#pragma once

namespace zv {
class Scene;
class GameObject;
}  // namespace zv

namespace game {

zv::GameObject* BuildServices(zv::Scene& scene);

}  // namespace game
