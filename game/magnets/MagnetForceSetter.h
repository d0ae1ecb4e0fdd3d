// SPDX-License-Identifier: MIT
// Keeps the strength of every magnet under its object equal to one value,
// every frame, overriding what an electromagnet wrote.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Magnet;

class MagnetForceSetter : public zv::Component {
public:
    float MagnetForce = 0.0f;

    void Start() override;
    void Update() override;

    const std::vector<zv::Ref<Magnet>>& magnets() const { return m_magnets; }

private:
    std::vector<zv::Ref<Magnet>> m_magnets;
};

}  // namespace game
