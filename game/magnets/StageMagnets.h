// SPDX-License-Identifier: MIT
// The magnets of the stage in play, as the magnet layer sees them, and the
// one thing it tells the layer above: "a magnet was switched". The game
// manager keeps the list (`magnets`, `magnetLength`) and publishes it here
// with its answer to the switch when it wakes; the force solver, the
// electromagnets' pull, push and rail looks read the list from here and a
// south-pole magnet that changes raises the switch. One per scene; with no
// game manager the list is empty and a switch goes unanswered.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"

namespace zv {
class Scene;
}

namespace game {

class Magnet;

class StageMagnets : public zv::SceneSystem {
public:
    using List = std::vector<zv::Ref<Magnet>>;

    // The stage magnets of `scene`; nullptr while nothing is published.
    static StageMagnets* Of(zv::Scene& scene);
    static StageMagnets* Current();

    // The owner's side. `list` and `length` stay the owner's; Withdraw
    // clears the slot only while it still holds that list.
    static void Publish(zv::Scene& scene, const List* list, const int* length,
                        std::function<void()> magnetSwitched);
    static void Withdraw(zv::Scene& scene, const List* list);

    const List& magnets() const;
    // How many entries of magnets() the solver walks.
    int magnetLength() const;
    // True when some magnet of the list is on and has the south pole.
    bool AnySouthOn() const;
    // A south-pole magnet has just been switched on or off.
    void MagnetSwitched() const;

private:
    const List* list_ = nullptr;
    const int* length_ = nullptr;
    std::function<void()> magnetSwitched_;
};

}  // namespace game
