// SPDX-License-Identifier: MIT
#include "game/play/BombBlast.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/RootObject.h"

namespace game {

namespace {

// Drives a bomb's fuse glow and its blast from one timer. Start finds the shell and spark and
// builds the glow, flash, core and ring, the last three hidden. Update waits for the owner's
// isFinish, then advances blast_ and feeds it to the static curve functions, whose results become
// scales and opacities. The curves depend on time alone, so the frame rate does not change their
// shape. blast_ is negative before the blast and is not reset afterwards, so a bomb blasts once.
constexpr float PI = 3.14159265f;
// The flash and ring start as the swell peaks.
constexpr float FLASH_FROM = 0.05f;

float EaseOut(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u);
}

// Maps blast time to 0 at FLASH_FROM and 1 at BLAST_SECONDS, a stretch of 0.37 s; t = 0.235 gives
// 0.5. Callers check the range first.
float Span(float t) {
    return (t - FLASH_FROM) / (BombBlast::BLAST_SECONDS - FLASH_FROM);
}

std::shared_ptr<zv::Material> Glowing(glm::vec4 colour, bool blended) {
    auto m = std::make_shared<zv::Material>();
    m->shader = "unlit";
    m->color = colour;
    if (blended)
        m->renderQueue = zv::Material::QUEUE_TRANSPARENT;
    return m;
}

}  // namespace

// The swell is a quarter sine from 1 to 1.4 at 0.08 s, then the ease brings it back to 1 by 0.2 s.
// EaseOut's clamp holds it there for the remaining time.
float BombBlast::ShellScale(float t) {
    if (t < 0.0f || t >= BLAST_SECONDS)
        return 1.0f;
    if (t < SWELL_SECONDS)
        return 1.0f + 0.4f * std::sin(t / SWELL_SECONDS * PI * 0.5f);
    // Blown back down under the flash.
    return 1.4f - 0.4f * EaseOut((t - SWELL_SECONDS) / 0.12f);
}

// The factor 1.6 ends the growth early: from 1.4 to the full 6.2 at about 0.28 s, after which only
// the opacity changes.
float BombBlast::FlashSize(float t) {
    if (t < FLASH_FROM || t >= BLAST_SECONDS)
        return 0.0f;
    return 1.4f + 4.8f * EaseOut(Span(t) * 1.6f);
}

float BombBlast::FlashAlpha(float t) {
    if (t < FLASH_FROM || t >= BLAST_SECONDS)
        return 0.0f;
    float u = Span(t);
    return std::clamp(1.0f - u * u, 0.0f, 1.0f) * 0.95f;
}

// Reaches 0 at a span of 1 / 2.2, about 0.22 s into the blast.
float BombBlast::CoreAlpha(float t) {
    if (t < FLASH_FROM || t >= BLAST_SECONDS)
        return 0.0f;
    return std::clamp(1.0f - 2.2f * Span(t), 0.0f, 1.0f);
}

float BombBlast::RingRadius(float t) {
    if (t < FLASH_FROM || t >= BLAST_SECONDS)
        return 0.0f;
    return 0.6f + 5.0f * EaseOut(Span(t));
}

float BombBlast::RingAlpha(float t) {
    if (t < FLASH_FROM || t >= BLAST_SECONDS)
        return 0.0f;
    return std::clamp(1.0f - Span(t), 0.0f, 1.0f) * 0.9f;
}

zv::GameObject* BombBlast::Piece(const char* name, const char* mesh,
                                 const std::shared_ptr<zv::Material>& material) {
    zv::GameObject* g = gameObject().scene().CreateGameObject(name, &transform());
    g->AddComponent<zv::MeshFilter>()->mesh = mesh;
    auto* renderer = g->AddComponent<zv::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    return g;
}

void BombBlast::Start() {
    ro_ = gameObject().GetComponent<RootObject>();
    if (zv::Transform* shell = transform().Find("Figure/Shell"))
        shell_ = &shell->gameObject();
    if (zv::Transform* spark = transform().Find("Figure/Spark")) {
        spark_ = spark->gameObject().GetComponent<zv::ParticleSystem>();
        glowMat_ = Glowing({1.0f, 0.78f, 0.3f, 1.0f}, false);
        zv::GameObject* glow = Piece("FuseGlow", "sphere", glowMat_);
        // Set in world space, since the spark sits under Figure while the glow is a direct child
        // of the bomb.
        glow->transform().SetPosition(spark->position());
        glow->transform().SetLocalScale(glm::vec3(0.16f));
        glow_ = glow;
    }
    // Each piece needs its own material because Update writes a different opacity into each.
    flashMat_ = Glowing({1.0f, 0.86f, 0.45f, 0.0f}, true);
    ringMat_ = Glowing({1.0f, 0.62f, 0.25f, 0.0f}, true);
    coreMat_ = Glowing({1.0f, 0.98f, 0.86f, 0.0f}, true);
    zv::GameObject* flash = Piece("BlastFlash", "sphere", flashMat_);
    flash->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    flash->SetActive(false);
    flash_ = flash;
    // The white-hot middle, drawn after the flash so it shows through it.
    coreMat_->renderQueue = zv::Material::QUEUE_TRANSPARENT + 1;
    zv::GameObject* core = Piece("BlastCore", "sphere", coreMat_);
    core->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    core->SetActive(false);
    core_ = core;
    zv::GameObject* ring = Piece("BlastRing", "torus", ringMat_);
    ring->transform().SetLocalPosition({0.0f, 0.08f, 0.0f});
    ring->SetActive(false);
    ring_ = ring;
}

void BombBlast::Update() {
    // A negative step could push blast_ back below 0, which stands for a blast not yet begun.
    float dt = std::max(zv::Time::deltaTime, 0.0f);
    clock_ += dt;
    // The frame that first sees isFinish adds no dt, so the curves begin at exactly 0 however long
    // that frame was.
    if (blast_ < 0.0f && ro_ && ro_->isFinish) {
        blast_ = 0.0f;
        if (spark_)
            spark_->Stop();
        if (glow_)
            glow_->SetActive(false);
    } else if (blast_ >= 0.0f) {
        blast_ += dt;
    }
    if (blast_ < 0.0f) {
        // The lit fuse: its tip flickers like a burning wick.
        if (glow_) {
            // The two sines keep the scale within 0.11 to 0.19.
            float f = 0.13f + 0.04f * std::abs(std::sin(clock_ * 23.0f)) + 0.02f * std::sin(clock_ * 57.0f);
            glow_->transform().SetLocalScale(glm::vec3(f));
        }
        return;
    }
    if (shell_) {
        shell_->transform().SetLocalScale(glm::vec3(ShellScale(blast_)));
        // Tested with >= so that a long frame skipping past the peak still chars the shell.
        if (!charred_ && blast_ >= SWELL_SECONDS) {
            charred_ = true;
            if (auto* r = shell_->GetComponent<zv::MeshRenderer>()) {
                if (zv::Material* m = r->material())
                    m->color = glm::vec4(0.16f, 0.14f, 0.14f, 1.0f);
            }
        }
    }
    // Once the time is up this is false and the curves return 0, so the steps below hide the
    // pieces.
    bool on = blasting();
    if (flash_) {
        if (flash_->activeSelf() != (on && FlashSize(blast_) > 0.0f))
            flash_->SetActive(on && FlashSize(blast_) > 0.0f);
        flash_->transform().SetLocalScale(glm::vec3(FlashSize(blast_)));
        flashMat_->color.w = FlashAlpha(blast_);
    }
    if (core_) {
        bool shows = on && CoreAlpha(blast_) > 0.0f;
        if (core_->activeSelf() != shows)
            core_->SetActive(shows);
        core_->transform().SetLocalScale(glm::vec3(FlashSize(blast_) * 0.5f));
        coreMat_->color.w = CoreAlpha(blast_);
    }
    if (ring_) {
        if (ring_->activeSelf() != (on && RingRadius(blast_) > 0.0f))
            ring_->SetActive(on && RingRadius(blast_) > 0.0f);
        // The torus is 1.3 across: scaled to the radius, flattened onto the ground.
        float r = RingRadius(blast_) / 0.65f;
        // Near the final radius of 5.6 the scale is about 8.6 in x and z; the fixed height keeps
        // the ring from growing upwards as it spreads.
        ring_->transform().SetLocalScale({r, 0.25f, r});
        ringMat_->color.w = RingAlpha(blast_);
    }
}

ZV_REGISTER_TYPE(BombBlast) {}

}  // namespace game
