// SPDX-License-Identifier: MIT
// A coin on the course (a trigger): a character collects it once; its value
// reaches the attempt's coins when the coin has risen and shrunk away.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Coins : public zv::Component {
public:
    static constexpr int VALUE = 10;
    static constexpr float RISE = 1.0f;
    static constexpr float RISE_SECONDS = 0.3f;
    static constexpr float SHRINK_SECONDS = 0.5f;

    void OnTriggerEnter(zv::Collider& other) override;

private:
    void Pay();
};

}  // namespace game
