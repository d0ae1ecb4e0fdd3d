// SPDX-License-Identifier: MIT
#include "game/data/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

namespace {
// Sways the camera for a moment after a vibration. The static Kick reaches the instance that woke
// last through this pointer, Begin sets strength and length, and Update adds a fading offset to
// the rest position, which it takes anew whenever something else has moved the transform.
CameraShake* current = nullptr;
}

void CameraShake::Awake() {
    current = this;
}

void CameraShake::OnDestroy() {
    // A newer instance may have taken the pointer already; it must stay registered.
    if (current == this)
        current = nullptr;
}

void CameraShake::Kick(int ms) {
    if (current && ms > 0)
        current->Begin(ms);
}

void CameraShake::Begin(int ms) {
    zv::Engine* engine = zv::Engine::Current();
    if (!inHeadless && (!engine || engine->options().headless))
        return;
    // With the default fields 200 ms gives 0.05 * 200 / 100 = 0.10 units; from 280 ms on the cap
    // of 0.14 holds.
    float amplitude = std::min(maxAmplitude, amplitudePer100ms * static_cast<float>(ms) / 100.0f);
    float seconds = std::clamp(static_cast<float>(ms) / 1000.0f, 0.12f, 0.35f);
    // A new kick never weakens a shake under way.
    if (left_ > 0.0f && amplitude_ * left_ / total_ >= amplitude)
        return;
    amplitude_ = amplitude;
    total_ = left_ = seconds;
}

void CameraShake::Update() {
    // After left_ reaches zero one pass still has a non-zero applied_ to undo: it puts the camera
    // back on base_.
    if (left_ <= 0.0f && applied_ == glm::vec3(0.0f))
        return;
    zv::Transform& t = transform();
    // Moved since the last sway (a new course framed), or still: that is the rest place.
    if (t.position() != placed_)
        base_ = t.position();
    left_ = std::max(0.0f, left_ - std::max(zv::Time::unscaledDeltaTime, 0.0f));
    glm::vec3 sway(0.0f);
    if (left_ > 0.0f) {
        ++step_;
        // Begin sets total_ to at least 0.12, so the division is defined. Halfway through, fade is
        // 0.5 and the sway a quarter of amplitude_.
        float fade = left_ / total_;
        float a = amplitude_ * fade * fade;
        float s = static_cast<float>(step_);
        sway = t.right() * (a * std::sin(s * 2.3f)) + t.up() * (a * 0.7f * std::cos(s * 1.9f));
    }
    applied_ = sway;
    t.SetPosition(base_ + sway);
    placed_ = t.position();
}

ZV_REGISTER_TYPE(CameraShake) {
    type.Field("amplitudePer100ms", &CameraShake::amplitudePer100ms)
        .Field("maxAmplitude", &CameraShake::maxAmplitude)
        .Field("inHeadless", &CameraShake::inHeadless);
}

}  // namespace game
