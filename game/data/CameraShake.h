// SPDX-License-Identifier: MIT
// A short shake of the camera it sits on, paired with each vibration the
// game asks for, so a desktop player feels what a phone player feels: the
// longer the vibration, the harder and longer the shake. The vibration
// controller starts it only when vibration is on. A run without a window
// keeps the camera still, so taps aimed through it land where they aim.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game {

class CameraShake : public zv::Component {
public:
    // Scene units of sway for a 100 ms vibration; longer ones sway more, up to maxAmplitude.
    float amplitudePer100ms = 0.05f;
    float maxAmplitude = 0.14f;
    // Shakes also without a window (tests).
    bool inHeadless = false;

    // Starts (or strengthens) the shake of the scene's camera for a vibration of `ms`.
    static void Kick(int ms);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // The sway now, added to wherever the camera has been put.
    const glm::vec3& offset() const { return applied_; }
    bool shaking() const { return left_ > 0.0f; }

private:
    void Begin(int ms);

    glm::vec3 applied_{0.0f};
    glm::vec3 placed_{0.0f};
    glm::vec3 base_{0.0f};
    float left_ = 0.0f;
    float total_ = 0.0f;
    float amplitude_ = 0.0f;
    int step_ = 0;
};

}  // namespace game
