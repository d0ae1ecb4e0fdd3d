// SPDX-License-Identifier: MIT
// Shows an electromagnet's state without relying on colour: while any of
// its magnets is on, rings spread out over the ground from its pole and a
// glow under it breathes; while all are off both are hidden and the ground
// is still. Each switch of its state squashes the model for a moment and
// lets it spring back, the feel of a button pressed. Looks only: nothing
// here touches a body, a collider or a magnet.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class MeshRenderer;
}

namespace game {

class Magnet;

class MagnetPulse : public zv::Component {
public:
    // Watched; when empty at start, every magnet under the parent object.
    std::vector<zv::Ref<Magnet>> magnets;
    // Flat rings, each spreading from innerRadius to outerRadius once a period.
    std::vector<zv::Ref<zv::MeshRenderer>> rings;
    zv::Ref<zv::MeshRenderer> glow;
    // Its object is squashed on each switch; its authored scale is the rest pose.
    zv::Ref<zv::MeshRenderer> model;
    float period = 1.1f;
    float innerRadius = 0.55f;
    float outerRadius = 2.1f;
    float ringAlpha = 0.75f;
    float squashSeconds = 0.18f;

    void Start() override;
    void Update() override;

    bool pulsing() const { return on_; }
    // Ring i's radius and opacity now (0 when hidden).
    float RingRadius(size_t i) const;
    float RingAlpha(size_t i) const;
    // Where ring i is in its spread: 0 at the pole, 1 at the outer radius.
    float RingPhase(size_t i) const;
    // The model's squash now: 0 at rest, 1 at the bottom of a press.
    float Squash() const;

private:
    bool AnyOn() const;
    void Show(bool on);
    void Place();

    bool on_ = false;
    bool shown_ = false;
    float clock_ = 0.0f;
    float sinceSwitch_ = 1e9f;
    glm::vec3 restScale_{1.0f};
};

}  // namespace game
