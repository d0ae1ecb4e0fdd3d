// SPDX-License-Identifier: MIT
// The reward screen's coins, once out of the box, fly to the coin counter
// together: the holder's coins sit under one node (`flock`), which
// FlyToCounter (called by the coin entry's animation) moves onto the
// counter's bubble while shrinking it, so the ring of coins closes in on the
// counter as it travels. Only a picture: the screen pays the coins when the
// entry ends. Every visit starts with the flock back in its place.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class CoinFlock : public zv::Component {
public:
    static constexpr float FLIGHT_SECONDS = 0.3f;
    static constexpr float ARRIVAL_SCALE = 0.2f;

    zv::Ref<zv::GameObject> flock;
    float seconds = FLIGHT_SECONDS;

    void FlyToCounter();

    void Awake() override;
    void OnEnable() override;

private:
    glm::vec3 startPosition_{0.0f};
    glm::vec3 startScale_{1.0f};
};

}  // namespace game
