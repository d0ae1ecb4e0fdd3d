// SPDX-License-Identifier: MIT
#include "game/magnets/MagnetPulse.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"

namespace game {

// Turns the combined on state of a set of magnets into ring, glow and model animation. Start shows
// the first state without a squash, since sinceSwitch_ begins far past squashSeconds. Update then
// detects switches and advances two timers, clock_ for the rings and glow and sinceSwitch_ for the
// squash. Place writes the results to transforms and materials, using the same phase, radius,
// opacity and squash methods that outside callers can read.
void MagnetPulse::Start() {
    if (magnets.empty()) {
        zv::Transform* parent = transform().parent();
        zv::GameObject& root = parent ? parent->gameObject() : gameObject();
        for (Magnet* magnet : root.GetComponentsInChildren<Magnet>())
            magnets.emplace_back(magnet);
    }
    if (model)
        restScale_ = model->transform().localScale();
    // Their own material copies, made once: the opacity changes every frame.
    for (auto& ring : rings) {
        if (ring)
            ring->material();
    }
    if (glow)
        glow->material();
    on_ = AnyOn();
    Show(on_);
    Place();
}

bool MagnetPulse::AnyOn() const {
    for (const zv::Ref<Magnet>& m : magnets) {
        if (m && m->isMagnetActive)
            return true;
    }
    return false;
}

void MagnetPulse::Update() {
    bool on = AnyOn();
    if (on != on_) {
        on_ = on;
        sinceSwitch_ = 0.0f;
        // The first ring leaves the pole as the magnet comes on.
        clock_ = 0.0f;
    }
    // Applies the state again when the first ring's enabled flag disagrees with on_, as after
    // something else toggled that renderer; only ring 0 is checked.
    if (!shown_ || (!rings.empty() && rings[0] && rings[0]->enabled() != on_))
        Show(on_);
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    sinceSwitch_ += dt;
    // Runs only while on, and wraps after 1000 whole periods (1100 seconds at the default 1.1), so
    // the phase does not jump and the float keeps its precision.
    if (on_)
        clock_ = std::fmod(clock_ + dt, std::max(period, 0.05f) * 1000.0f);
    Place();
}

void MagnetPulse::Show(bool on) {
    shown_ = true;
    for (auto& ring : rings) {
        if (ring)
            ring->SetEnabled(on);
    }
    if (glow)
        glow->SetEnabled(on);
}

float MagnetPulse::RingPhase(size_t i) const {
    if (rings.empty())
        return 0.0f;
    // Rings are spaced evenly over a period: with three rings, period 1.1 and clock_ 0.55, ring 2
    // gets 0.5 + 0.667 = 1.167, and dropping the whole part leaves 0.167.
    float p = clock_ / std::max(period, 0.05f) + static_cast<float>(i) / static_cast<float>(rings.size());
    return p - std::floor(p);
}

float MagnetPulse::RingRadius(size_t i) const {
    if (!on_)
        return 0.0f;
    return innerRadius + (outerRadius - innerRadius) * RingPhase(i);
}

float MagnetPulse::RingAlpha(size_t i) const {
    if (!on_)
        return 0.0f;
    float u = RingPhase(i);
    // Fades in over the first tenth, out towards the edge.
    return ringAlpha * std::min(u * 10.0f, 1.0f) * (1.0f - u) * (1.0f - u);
}

float MagnetPulse::Squash() const {
    // A squashSeconds of zero or less turns the squash off and keeps the division below away from
    // zero.
    if (squashSeconds <= 0.0f || sinceSwitch_ >= squashSeconds)
        return 0.0f;
    // Down fast, back with a small overshoot.
    float u = sinceSwitch_ / squashSeconds;
    return std::sin(u * 3.14159265f) * (1.0f - u * 0.6f);
}

void MagnetPulse::Place() {
    for (size_t i = 0; i < rings.size(); ++i) {
        zv::MeshRenderer* ring = rings[i].Get();
        if (!ring || !on_)
            continue;
        // The torus is 1.3 across: scaled to the radius, flattened onto the ground.
        float r = RingRadius(i) / 0.65f;
        ring->transform().SetLocalScale({r, 0.12f, r});
        if (zv::Material* m = ring->material()) {
            glm::vec4 c = m->color;
            c.w = RingAlpha(i);
            m->color = c;
        }
    }
    if (glow && on_) {
        if (zv::Material* m = glow->material()) {
            glm::vec4 c = m->color;
            // Opacity swings between 0.20 and 0.44, one breath a period.
            c.w = 0.32f + 0.12f * std::sin(clock_ * 6.2831853f / std::max(period, 0.05f));
            m->color = c;
        }
    }
    if (model) {
        // Scaled from the rest pose, not the current scale, so frames do not compound: s = 0.5
        // gives 1.06 across and 0.89 in height. It runs while off too, because switching off also
        // squashes.
        float s = Squash();
        model->transform().SetLocalScale({restScale_.x * (1.0f + 0.12f * s),
                                          restScale_.y * (1.0f - 0.22f * s),
                                          restScale_.z * (1.0f + 0.12f * s)});
    }
}

ZV_REGISTER_TYPE(MagnetPulse) {
    type.Field("magnets", &MagnetPulse::magnets)
        .Field("rings", &MagnetPulse::rings)
        .Field("glow", &MagnetPulse::glow)
        .Field("model", &MagnetPulse::model)
        .Field("period", &MagnetPulse::period)
        .Field("innerRadius", &MagnetPulse::innerRadius)
        .Field("outerRadius", &MagnetPulse::outerRadius)
        .Field("ringAlpha", &MagnetPulse::ringAlpha)
        .Field("squashSeconds", &MagnetPulse::squashSeconds);
}

}  // namespace game
