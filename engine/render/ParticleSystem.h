// SPDX-License-Identifier: MIT
// A CPU particle effect: particles emitted at a rate and in bursts from a
// simple shape, each with its own lifetime, speed, size and colour, moved by
// gravity and damping, tinted over their life. Every frame after Update the
// effect notes the frame's time and its pose (where emission starts); the
// particles are worked out from those notes only when something asks for
// them (the renderer, a test, a call that changes the effect), frame by
// frame exactly as if each frame had been simulated then. So headless, where
// nothing draws, the effects cost next to nothing, and whoever asks sees the
// very particles an eager simulation gives. The renderer draws each particle
// as a camera-facing quad.
//
// Play starts emitting (with the child effects by default). Stop ends
// emission only: particles already alive finish their lives. isPlaying()
// stays true until the last one has died.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"

namespace zv {

class Texture;

enum class ParticleSpace { LOCAL, WORLD };
enum class ParticleShape { POINT, SPHERE, HEMISPHERE, CONE, BOX };
enum class ParticleBlend { ALPHA, ADDITIVE };

struct ParticleBurst {
    // Seconds after the start of each cycle.
    float time = 0.0f;
    int count = 10;
};

struct ColorKey {
    // 0 at birth .. 1 at death.
    float time = 0.0f;
    glm::vec4 color{1.0f};
};

struct Particle {
    // In the effect's space: world, or the effect object's local space.
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{1.0f};
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
    float rotation = 0.0f;
};

class ParticleSystem : public Component {
public:
    // Seconds of one emission cycle.
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    // Ranges [min, max]: each particle draws its value between them.
    glm::vec2 startLifetime{1.0f, 1.0f};
    glm::vec2 startSpeed{2.0f, 2.0f};
    glm::vec2 startSize{0.3f, 0.3f};
    glm::vec2 startRotation{0.0f, 0.0f};
    // Each particle's colour is drawn between these two.
    glm::vec4 startColor{1.0f};
    glm::vec4 startColor2{1.0f};
    // Multiplies the start colour over each particle's life; empty: no change.
    std::vector<ColorKey> colorOverLifetime;
    // Size multiplier at birth and at death.
    glm::vec2 sizeOverLifetime{1.0f, 1.0f};
    // Fraction of the earth's gravity, pulling along world -y.
    float gravityModifier = 0.0f;
    // Fraction of velocity lost per second.
    float damping = 0.0f;
    ParticleSpace simulationSpace = ParticleSpace::WORLD;
    float rateOverTime = 10.0f;
    std::vector<ParticleBurst> bursts;
    // Emission shape around the object's origin; cones open along local +y
    // with `shapeAngle` degrees half-angle.
    ParticleShape shape = ParticleShape::CONE;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;
    int maxParticles = 1000;
    ParticleBlend blend = ParticleBlend::ALPHA;
    // Resource path of a PNG; empty: a soft round dot.
    std::string texture;
    // Higher draws later (over lower ones).
    int sortingOrder = 0;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    // Play() and Stop() with the children, for animation events and buttons.
    void PlayAll() { Play(true); }
    void StopAll() { Stop(true); }
    // Removes every live particle and stops.
    void Clear(bool withChildren = true);
    bool isPlaying() const {
        Settled();
        return emitting_ || !particles_.empty();
    }
    bool isEmitting() const {
        Settled();
        return emitting_;
    }
    int particleCount() const { return static_cast<int>(Settled().particles_.size()); }
    const std::vector<Particle>& particles() const { return Settled().particles_; }
    // Emits n particles now, whether playing or not.
    void Emit(int count);
    // Advances the effect by dt seconds of game time, now.
    void Simulate(float dt);
    // Notes a frame of dt seconds at the effect's present pose, to be
    // simulated when the particles are next wanted.
    void Defer(float dt);
    // Frames noted and not yet simulated.
    int deferredFrames() const { return static_cast<int>(deferred_.size()); }
    // World position of a particle of this effect.
    glm::vec3 WorldPosition(const Particle& p) const;
    glm::vec4 ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // The values a frame's simulation reads, as they stood when it was noted.
    struct Knobs {
        float duration = 0.0f;
        bool looping = false;
        glm::vec2 startLifetime{0.0f}, startSpeed{0.0f}, startSize{0.0f}, startRotation{0.0f};
        glm::vec4 startColor{0.0f}, startColor2{0.0f};
        float gravityModifier = 0.0f, damping = 0.0f;
        ParticleSpace simulationSpace = ParticleSpace::WORLD;
        float rateOverTime = 0.0f;
        std::vector<ParticleBurst> bursts;
        ParticleShape shape = ParticleShape::CONE;
        float shapeRadius = 0.0f, shapeAngle = 0.0f;
        int maxParticles = 0;
    };
    struct Pose {
        glm::mat4 world;
        glm::quat rotation;
    };
    struct Frame {
        float dt;
        uint32_t pose;
    };
    static constexpr uint32_t NO_POSE = ~0u;
    struct EmitClock {
        bool emitting;
        float cycleTime;
        float emitDebt;
        size_t nextBurst;
    };
    // Runs the emission clock over dt seconds; emit(n) asks for n particles.
    template <class Sink>
    void Tick(EmitClock& clock, float dt, Sink&& emit) const;
    void CaptureKnobs();
    // Trades the noted values with the live ones (twice puts them back).
    void SwapKnobs();
    bool KnobsUnchanged() const;
    // Simulates the noted frames; returns *this for the readers.
    const ParticleSystem& Settled() const;
    void Settle();
    void Step(float dt);
    void EmitOne();
    float Draw(const glm::vec2& range);
    glm::vec3 EmitPoint(const glm::vec3& local) const;
    glm::quat EmitRotation() const;

    std::vector<Frame> deferred_;
    std::vector<Pose> poses_;
    Knobs knobs_{};
    // The emission clock as the noted frames will leave it.
    EmitClock shadow_{};
    // The pose the frame being simulated from the notes was noted at.
    const Pose* replaying_ = nullptr;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
    std::minstd_rand rng_{1u};
    bool seeded_ = false;
};

// Steps every enabled particle system once a frame, after Update.
class ParticleSimulation : public SceneSystem {
public:
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    void AfterUpdate() override;
    std::vector<ParticleSystem*> systems() const;

private:
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace zv
