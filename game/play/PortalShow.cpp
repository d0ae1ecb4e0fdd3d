// SPDX-License-Identifier: MIT
#include "game/play/PortalShow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/GameManager.h"
#include "game/play/Portal.h"

namespace game {

namespace {

// Animates the gate from one number, closed_, which runs from 0 (open) to 1 (shut). Start stores
// the ring's colour and the membrane's opacity before anything is drawn, then jumps to the gate's
// present state. After that, Update reads the gate, steps closed_ towards it, advances the clock
// and calls Place, which works out the whole look afresh from those values.
constexpr float TAU = 6.2831853f;

float HalfChord(float r, float offset) {
    return std::sqrt(std::max(r * r - offset * offset, 0.0f));
}

// Evenly spread across the opening, clear of the ring's edge.
float Spread(size_t i, size_t n, float r) {
    // A lone bar sits in the middle; the formula below would divide zero by zero for it.
    if (n < 2)
        return 0.0f;
    // Five bars with r 1.1 land at -0.88, -0.44, 0, 0.44 and 0.88.
    return r * 0.8f * (2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f);
}

}  // namespace

void PortalShow::Start() {
    if (!portal)
        portal = gameObject().GetComponent<Portal>();
    // Their own material copies, made once: colour and opacity follow the gate.
    if (ring) {
        if (zv::Material* m = ring->material())
            ringColour_ = m->color;
    }
    if (membrane) {
        if (zv::Material* m = membrane->material())
            membraneAlpha_ = m->color.w;
    }
    for (auto& mote : motes) {
        if (mote)
            mote->material();
    }
    // Begins at the gate's present state, so no drop or rise plays at the start.
    open_ = Open();
    closed_ = open_ ? 0.0f : 1.0f;
    Place();
}

bool PortalShow::Open() const {
    if (portal && portal->capsuleCollider)
        return portal->capsuleCollider->enabled();
    // Used only when there is no portal or collider to watch; with no manager either, the gate
    // counts as open.
    GameManager* gm = GameManager::Instance();
    return !(gm && gm->IsAllmagnetFalse());
}

float PortalShow::Toward(float closed, bool open, float dt, float moveSeconds) {
    // With moveSeconds 0.3, a 0.015 s frame steps 0.05, so twenty frames make the whole travel.
    // Zero or less finishes in one frame.
    float step = moveSeconds > 0.0f ? std::max(dt, 0.0f) / moveSeconds : 1.0f;
    // Moves from the frame the state changes, at least a little that frame.
    step = std::max(step, 0.02f);
    return open ? std::max(closed - step, 0.0f) : std::min(closed + step, 1.0f);
}

void PortalShow::Update() {
    open_ = Open();
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    closed_ = Toward(closed_, open_, dt, moveSeconds);
    // Wrapping keeps float precision. 1000 s holds 625 mote cycles and 600 membrane breaths, both
    // whole, so neither jumps at the wrap.
    clock_ = std::fmod(clock_ + dt, 1000.0f);
    Place();
}

void PortalShow::Place() {
    float c = Eased(closed_);
    for (size_t i = 0; i < bars.size(); ++i) {
        zv::MeshRenderer* bar = bars[i].Get();
        if (!bar)
            continue;
        bar->SetEnabled(c > 0.001f);
        float x = Spread(i, bars.size(), radius);
        float h = HalfChord(radius, x);
        float length = std::max(2.0f * h * c, 0.001f);
        // Keeps the bar's upper end on the ring while its length grows. For the middle bar, radius
        // 1.1 and c 0.5 give length 1.1 and a position 0.55 above centre.
        bar->transform().SetLocalPosition({centre.x + x, centre.y + h - length * 0.5f, centre.z});
        bar->transform().SetLocalScale({barWidth, length, barWidth});
    }
    float top = centre.y + radius;
    for (size_t i = 0; i < crossBars.size(); ++i) {
        zv::MeshRenderer* bar = crossBars[i].Get();
        if (!bar)
            continue;
        // Spread rises with the index, so the minus puts the first cross bar at the top.
        float y = -Spread(i, crossBars.size(), radius * 0.7f);
        // Each appears as the bars' tips pass it, and grows out from the middle.
        float reach = 2.0f * radius * c;
        // For y 0 and radius 1.1, u is 0 until c reaches 0.5 and 1 from c 0.65 on.
        float u = std::clamp((reach - (top - (centre.y + y))) / (radius * 0.3f), 0.0f, 1.0f);
        bar->SetEnabled(u > 0.001f);
        float width = 2.0f * HalfChord(radius, y) * u;
        bar->transform().SetLocalPosition({centre.x, centre.y + y, centre.z});
        bar->transform().SetLocalScale({std::max(width, 0.001f), barWidth * 0.8f, barWidth * 0.8f});
    }
    if (ring) {
        if (zv::Material* m = ring->material()) {
            float k = 1.0f - (1.0f - shutBrightness) * c;
            // Scales the stored colour, not the current one, or the dimming would compound every
            // frame.
            m->color = {ringColour_.x * k, ringColour_.y * k, ringColour_.z * k, ringColour_.w};
        }
    }
    float openness = 1.0f - c;
    if (membrane) {
        membrane->SetEnabled(openness > 0.001f);
        if (zv::Material* m = membrane->material())
            m->color.w = membraneAlpha_ * openness * (0.8f + 0.2f * std::sin(clock_ * TAU * 0.6f));
    }
    for (size_t i = 0; i < motes.size(); ++i) {
        zv::MeshRenderer* mote = motes[i].Get();
        if (!mote)
            continue;
        mote->SetEnabled(openness > 0.001f);
        // Each circles inwards over 1.6 s, then starts again at the rim.
        float phase = clock_ / 1.6f + static_cast<float>(i) / static_cast<float>(motes.size());
        phase -= std::floor(phase);
        float angle = TAU * (phase * 1.25f + static_cast<float>(i) / static_cast<float>(motes.size()));
        float r = radius * 0.85f * (1.0f - phase);
        mote->transform().SetLocalPosition(
            {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), centre.z + 0.02f});
        // The size falls to nothing at both ends of the cycle, which hides the jump from the
        // middle back to the rim.
        float s = 0.26f * openness * std::sin(phase * 3.14159265f);
        mote->transform().SetLocalScale(glm::vec3(std::max(s, 0.001f)));
    }
}

ZV_REGISTER_TYPE(PortalShow) {
    type.Field("portal", &PortalShow::portal)
        .Field("bars", &PortalShow::bars)
        .Field("crossBars", &PortalShow::crossBars)
        .Field("ring", &PortalShow::ring)
        .Field("membrane", &PortalShow::membrane)
        .Field("motes", &PortalShow::motes)
        .Field("centre", &PortalShow::centre)
        .Field("radius", &PortalShow::radius)
        .Field("barWidth", &PortalShow::barWidth)
        .Field("moveSeconds", &PortalShow::moveSeconds)
        .Field("shutBrightness", &PortalShow::shutBrightness);
}

}  // namespace game
