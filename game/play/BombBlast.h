// SPDX-License-Identifier: MIT
// A bomb's looks: a lit fuse whose tip glows and flickers over its sparks,
// and, once the bomb reaches the finish, a blast big enough to read on a
// phone: the shell swells, a flash balloons out of it and a shock ring runs
// over the ground, all over well before the lose panel comes in (the
// gameplay screen's exit), and the shell is left charred where it stood.
// Looks only: the bomb's body and colliders are untouched.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace zv

namespace game {

class RootObject;

class BombBlast : public zv::Component {
public:
    // The whole blast, seconds from the bomb's arrival.
    static constexpr float BLAST_SECONDS = 0.42f;
    static constexpr float SWELL_SECONDS = 0.08f;

    // The blast at t seconds: the shell's scale, the flash's size and
    // opacity, the ring's radius and opacity (0 sizes: hidden).
    static float ShellScale(float t);
    static float FlashSize(float t);
    static float FlashAlpha(float t);
    // The white-hot middle inside the flash, half its size, gone sooner.
    static float CoreAlpha(float t);
    static float RingRadius(float t);
    static float RingAlpha(float t);

    void Start() override;
    void Update() override;

    bool blasting() const { return blast_ >= 0.0f && blast_ < BLAST_SECONDS; }
    bool blasted() const { return blast_ >= 0.0f; }
    zv::GameObject* flash() const { return flash_.Get(); }
    zv::GameObject* ring() const { return ring_.Get(); }
    zv::GameObject* core() const { return core_.Get(); }
    zv::GameObject* glow() const { return glow_.Get(); }

private:
    zv::GameObject* Piece(const char* name, const char* mesh, const std::shared_ptr<zv::Material>& material);

    zv::Ref<RootObject> ro_;
    zv::Ref<zv::GameObject> shell_;
    zv::Ref<zv::ParticleSystem> spark_;
    zv::Ref<zv::GameObject> glow_;
    zv::Ref<zv::GameObject> flash_;
    zv::Ref<zv::GameObject> ring_;
    zv::Ref<zv::GameObject> core_;
    std::shared_ptr<zv::Material> glowMat_, flashMat_, ringMat_, coreMat_;
    float clock_ = 0.0f;
    float blast_ = -1.0f;
    bool charred_ = false;
};

}  // namespace game
