// SPDX-License-Identifier: MIT
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/constants.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Emits, moves and ages particles, but puts the work off until the result is needed. AfterUpdate
// has each enabled system note the frame's time and, where it matters, the object's pose through
// Defer; Settle later replays those frames in order through Step, under the settings and poses
// they were noted with. Defer and Step run the same emission clock, Tick, so forecast and replay
// agree on which frames emit. Code that changes particles or emission state from outside has to
// settle first, as Play, Stop, Emit and Simulate do.
ZV_REGISTER_TYPE(ParticleBurst) {
    type.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

ZV_REGISTER_TYPE(ColorKey) {
    type.Field("time", &ColorKey::time).Field("color", &ColorKey::color);
}

ZV_REGISTER_TYPE(ParticleSystem) {
    TypeRegistry::Get().RegisterEnum<ParticleSpace>(
        {{"LOCAL", ParticleSpace::LOCAL}, {"WORLD", ParticleSpace::WORLD}});
    TypeRegistry::Get().RegisterEnum<ParticleShape>({{"POINT", ParticleShape::POINT},
                                                     {"SPHERE", ParticleShape::SPHERE},
                                                     {"HEMISPHERE", ParticleShape::HEMISPHERE},
                                                     {"CONE", ParticleShape::CONE},
                                                     {"BOX", ParticleShape::BOX}});
    TypeRegistry::Get().RegisterEnum<ParticleBlend>(
        {{"ALPHA", ParticleBlend::ALPHA}, {"ADDITIVE", ParticleBlend::ADDITIVE}});
    type.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startRotation", &ParticleSystem::startRotation)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColor2", &ParticleSystem::startColor2)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("damping", &ParticleSystem::damping)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("blend", &ParticleSystem::blend)
        .Field("texture", &ParticleSystem::texture)
        .Field("sortingOrder", &ParticleSystem::sortingOrder)
        .Operation("Play", &ParticleSystem::PlayAll)
        .Operation("Stop", &ParticleSystem::StopAll);
}

namespace {
constexpr float EARTH_GRAVITY = 9.81f;
// Longest step simulated at once, so a long hitch cannot fling particles.
constexpr float MAX_STEP = 0.1f;
// Frames noted before they are simulated anyway (a minute at 60 frames a
// second), so an effect nobody looks at holds little memory.
constexpr size_t MAX_DEFERRED = 3600;

// Bit for bit: a value that only changed its zero's sign or a NaN's payload
// may simulate differently.
template <class T>
bool Same(const T& a, const T& b) {
    // T must have no padding bytes, whose contents could differ between equal values.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Copies the settings that Step and the methods under it read. colorOverLifetime and
// sizeOverLifetime are left out because ColorOf and SizeOf apply them at the time of asking. A new
// setting that affects Step has to go here, in SwapKnobs and in KnobsUnchanged, or noted frames
// would replay with its later value.
void ParticleSystem::CaptureKnobs() {
    knobs_.duration = duration;
    knobs_.looping = looping;
    knobs_.startLifetime = startLifetime;
    knobs_.startSpeed = startSpeed;
    knobs_.startSize = startSize;
    knobs_.startRotation = startRotation;
    knobs_.startColor = startColor;
    knobs_.startColor2 = startColor2;
    knobs_.gravityModifier = gravityModifier;
    knobs_.damping = damping;
    knobs_.simulationSpace = simulationSpace;
    knobs_.rateOverTime = rateOverTime;
    knobs_.bursts = bursts;
    knobs_.shape = shape;
    knobs_.shapeRadius = shapeRadius;
    knobs_.shapeAngle = shapeAngle;
    knobs_.maxParticles = maxParticles;
}

void ParticleSystem::SwapKnobs() {
    std::swap(knobs_.duration, duration);
    std::swap(knobs_.looping, looping);
    std::swap(knobs_.startLifetime, startLifetime);
    std::swap(knobs_.startSpeed, startSpeed);
    std::swap(knobs_.startSize, startSize);
    std::swap(knobs_.startRotation, startRotation);
    std::swap(knobs_.startColor, startColor);
    std::swap(knobs_.startColor2, startColor2);
    std::swap(knobs_.gravityModifier, gravityModifier);
    std::swap(knobs_.damping, damping);
    std::swap(knobs_.simulationSpace, simulationSpace);
    std::swap(knobs_.rateOverTime, rateOverTime);
    std::swap(knobs_.bursts, bursts);
    std::swap(knobs_.shape, shape);
    std::swap(knobs_.shapeRadius, shapeRadius);
    std::swap(knobs_.shapeAngle, shapeAngle);
    std::swap(knobs_.maxParticles, maxParticles);
}

// Bursts are compared element by element, since the bytes of the vector object itself say nothing
// about its contents.
bool ParticleSystem::KnobsUnchanged() const {
    const Knobs& k = knobs_;
    if (k.bursts.size() != bursts.size())
        return false;
    for (size_t i = 0; i < bursts.size(); ++i) {
        if (!Same(k.bursts[i].time, bursts[i].time) || k.bursts[i].count != bursts[i].count)
            return false;
    }
    return Same(k.duration, duration) && k.looping == looping && Same(k.startLifetime, startLifetime) &&
           Same(k.startSpeed, startSpeed) && Same(k.startSize, startSize) &&
           Same(k.startRotation, startRotation) && Same(k.startColor, startColor) &&
           Same(k.startColor2, startColor2) && Same(k.gravityModifier, gravityModifier) &&
           Same(k.damping, damping) && k.simulationSpace == simulationSpace &&
           Same(k.rateOverTime, rateOverTime) && k.shape == shape && Same(k.shapeRadius, shapeRadius) &&
           Same(k.shapeAngle, shapeAngle) && k.maxParticles == maxParticles;
}

void ParticleSystem::Defer(float dt) {
    if (dt <= 0.0f)
        return;
    // Nothing alive, nothing to emit, nothing noted: the frame changes nothing.
    if (deferred_.empty() && !emitting_ && particles_.empty())
        return;
    // Settling here still runs under the captured settings, so a change takes effect from the
    // frame being noted now and not before.
    if (!deferred_.empty() && (!KnobsUnchanged() || deferred_.size() >= MAX_DEFERRED))
        Settle();
    // The first noted frame fixes the settings for the whole batch and starts shadow_ from the
    // real clock, which itself stays put until Settle.
    if (deferred_.empty()) {
        CaptureKnobs();
        shadow_ = {emitting_, cycleTime_, emitDebt_, nextBurst_};
    }
    // The pose is wanted where the frame emits into the world, and for the
    // pull of gravity in the effect's own space; the emission clock, run
    // ahead as the frame will run it, says which frames emit.
    bool emits = false;
    if (shadow_.emitting) {
        // The cap must match the one in Step, or the forecast would drift from the replay. This
        // only looks at counts: it makes no particles and draws no random numbers.
        Tick(shadow_, std::min(dt, MAX_STEP), [&emits](int count) { emits = emits || count > 0; });
    }
    uint32_t index = NO_POSE;
    if (simulationSpace == ParticleSpace::LOCAL || emits) {
        // LOCAL particles are placed without the matrix, so identity is stored for them; an object
        // that moves without turning then keeps sharing one pose.
        Pose pose{
            simulationSpace == ParticleSpace::WORLD ? transform().localToWorldMatrix() : glm::mat4(1.0f),
            transform().rotation()};
        // Comparing with the last pose is enough for an object at rest to add one entry over many
        // frames.
        if (poses_.empty() || !Same(poses_.back().world, pose.world) ||
            !Same(poses_.back().rotation, pose.rotation)) {
            poses_.push_back(pose);
        }
        index = static_cast<uint32_t>(poses_.size() - 1);
    }
    deferred_.push_back({dt, index});
}

const ParticleSystem& ParticleSystem::Settled() const {
    // Readers are const; working out the noted frames changes nothing they can tell.
    const_cast<ParticleSystem*>(this)->Settle();
    return *this;
}

void ParticleSystem::Settle() {
    if (deferred_.empty())
        return;
    // Taken out first, so that nothing the frames call can settle again.
    std::vector<Frame> frames;
    frames.swap(deferred_);
    std::vector<Pose> poses;
    poses.swap(poses_);
    // Puts the captured settings into the fields Step reads. The second swap, after the loop,
    // brings the present ones back, so the two calls must stay paired.
    SwapKnobs();
    // A frame noted without a pose neither emits into the world nor reads
    // its rotation; it is pointed at a pose of none all the same.
    static const Pose none{glm::mat4(1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    for (const Frame& f : frames) {
        replaying_ = f.pose == NO_POSE ? &none : &poses[f.pose];
        Step(f.dt);
    }
    replaying_ = nullptr;
    SwapKnobs();
    // Their room is kept for the next frames.
    frames.clear();
    poses.clear();
    deferred_.swap(frames);
    poses_.swap(poses);
}

// During a replay the noted pose answers instead of the transform, which may have moved since the
// frame was noted. Outside one, replaying_ is null and the live transform is used.
glm::vec3 ParticleSystem::EmitPoint(const glm::vec3& local) const {
    return replaying_ ? glm::vec3(replaying_->world * glm::vec4(local, 1.0f))
                      : transform().TransformPoint(local);
}

glm::quat ParticleSystem::EmitRotation() const {
    return replaying_ ? replaying_->rotation : transform().rotation();
}

float ParticleSystem::Draw(const glm::vec2& range) {
    float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
    return range.x + (range.y - range.x) * t;
}

void ParticleSystem::Play(bool withChildren) {
    Settle();
    if (!seeded_) {
        // Each effect draws from its own sequence so effects never disturb
        // the game's random numbers (replays stay identical).
        rng_.seed(static_cast<unsigned>(creationIndex() * 2654435761u + 1u));
        seeded_ = true;
    }
    // Playing a system that is already emitting leaves its clock alone, so the cycle and its
    // bursts do not start over.
    if (!emitting_) {
        emitting_ = true;
        cycleTime_ = 0.0f;
        emitDebt_ = 0.0f;
        nextBurst_ = 0;
    }
    if (withChildren && gameObject().activeInHierarchy()) {
        for (ParticleSystem* child : gameObject().GetComponentsInChildren<ParticleSystem>()) {
            if (child != this)
                child->Play(false);
        }
    }
}

// Ends emission only: living particles carry on until their lifetime runs out. Clear removes them
// as well.
void ParticleSystem::Stop(bool withChildren) {
    Settle();
    emitting_ = false;
    if (withChildren) {
        for (ParticleSystem* child : gameObject().GetComponentsInChildren<ParticleSystem>(true)) {
            if (child != this)
                child->Stop(false);
        }
    }
}

void ParticleSystem::Clear(bool withChildren) {
    Stop(withChildren);
    particles_.clear();
    if (withChildren) {
        for (ParticleSystem* child : gameObject().GetComponentsInChildren<ParticleSystem>(true)) {
            child->Settle();
            child->particles_.clear();
        }
    }
}

void ParticleSystem::OnEnable() {
    gameObject().scene().GetSystem<ParticleSimulation>().Add(this);
    if (playOnAwake)
        Play(false);
}

void ParticleSystem::OnDisable() {
    // A dying effect's frames are dropped: nobody can ask for them any more.
    if (IsDestroying() || gameObject().IsDestroying()) {
        deferred_.clear();
        poses_.clear();
    } else {
        // The particles are cleared below all the same, but the replay also advances rng_, from
        // which a later Play carries on.
        Settle();
    }
    emitting_ = false;
    particles_.clear();
    gameObject().scene().GetSystem<ParticleSimulation>().Remove(this);
}

// Works on a stopped system too, as it bypasses the emission clock. Seeding happens here as well
// because Emit may come before the first Play.
void ParticleSystem::Emit(int count) {
    Settle();
    if (!seeded_) {
        rng_.seed(static_cast<unsigned>(creationIndex() * 2654435761u + 1u));
        seeded_ = true;
    }
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::EmitOne() {
    // Checked before any random number is drawn, so a refused particle leaves the sequence
    // untouched. A negative maxParticles counts as 0.
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0))
        return;
    constexpr float PI = glm::pi<float>();
    glm::vec3 pos(0.0f);
    glm::vec3 dir(0.0f, 1.0f, 0.0f);
    auto randomUnit = [&] {
        // An even height plus an even angle spreads directions evenly over the sphere; two even
        // angles would crowd the poles.
        float z = Draw({-1.0f, 1.0f});
        float a = Draw({0.0f, 2.0f * PI});
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return glm::vec3(r * std::cos(a), z, r * std::sin(a));
    };
    switch (shape) {
        case ParticleShape::POINT:
            dir = randomUnit();
            break;
        case ParticleShape::SPHERE:
            dir = randomUnit();
            // The cube root fills the ball evenly by volume: half the radius encloses an eighth of
            // it, and a draw of 0.125 lands exactly at 0.5.
            pos = dir * shapeRadius * std::cbrt(Draw({0.0f, 1.0f}));
            break;
        case ParticleShape::HEMISPHERE:
            dir = randomUnit();
            dir.y = std::abs(dir.y);
            pos = dir * shapeRadius * std::cbrt(Draw({0.0f, 1.0f}));
            break;
        case ParticleShape::CONE: {
            float a = Draw({0.0f, 2.0f * PI});
            // The square root fills the disc evenly by area: a quarter of the draws, those up to
            // 0.25, fall within half the radius.
            float r = std::sqrt(Draw({0.0f, 1.0f}));
            glm::vec2 disc(r * std::cos(a), r * std::sin(a));
            pos = glm::vec3(disc.x, 0.0f, disc.y) * shapeRadius;
            // Tilt grows from none at the centre to shapeAngle at the rim. At 45 degrees spread is
            // 1, so a particle at half radius leans atan(0.5), about 27 degrees. The clamp stays
            // short of 90, where the tangent has no finite value.
            float spread = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
            dir = glm::normalize(glm::vec3(disc.x * spread, 1.0f, disc.y * spread));
            break;
        }
        case ParticleShape::BOX:
            // shapeRadius is half the box's side here, and dir keeps its upward default.
            pos = glm::vec3(Draw({-1, 1}), Draw({-1, 1}), Draw({-1, 1})) * shapeRadius;
            break;
    }
    Particle p;
    // The floor keeps age / lifetime in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(Draw(startLifetime), 0.001f);
    p.size = Draw(startSize);
    p.rotation = glm::radians(Draw(startRotation));
    // One draw serves all four channels, so the colour lies on the line between the two start
    // colours.
    float c = Draw({0.0f, 1.0f});
    p.color = glm::mix(startColor, startColor2, c);
    glm::vec3 velocity = dir * Draw(startSpeed);
    if (simulationSpace == ParticleSpace::WORLD) {
        p.position = EmitPoint(pos);
        // Velocity is rotated but not scaled, so the object's scale moves the emission point
        // without changing the speed.
        p.velocity = EmitRotation() * velocity;
    } else {
        p.position = pos;
        p.velocity = velocity;
    }
    particles_.push_back(p);
}

// Advances the given clock by dt and passes each count due to emit, which may be 0. It changes
// nothing but the clock, which lets Defer run it ahead on a copy.
template <class Sink>
void ParticleSystem::Tick(EmitClock& clock, float dt, Sink&& emit) const {
    float before = clock.cycleTime;
    clock.cycleTime += dt;
    // Without the floor, a looping system of zero duration would never leave the loop below.
    float cycle = std::max(duration, 0.001f);
    // Emission and bursts of the cycle up to its end, then wrap or finish.
    while (true) {
        float end = std::min(clock.cycleTime, cycle);
        // The fraction left over carries into the next pass or frame. With duration 1, rate 16,
        // the clock at 0.96875 and dt 0.0625, the part before the wrap adds 0.5 and the part after
        // it another 0.5, so one particle is emitted.
        clock.emitDebt += rateOverTime * (end - before);
        int whole = static_cast<int>(clock.emitDebt);
        clock.emitDebt -= static_cast<float>(whole);
        emit(whole);
        // Bursts must be listed by rising time, as the scan stops at the first one not yet due.
        // One timed later than the cycle's length never fires and holds back those after it.
        while (clock.nextBurst < bursts.size() && bursts[clock.nextBurst].time <= end) {
            emit(bursts[clock.nextBurst].count);
            ++clock.nextBurst;
        }
        if (clock.cycleTime < cycle)
            break;
        if (!looping) {
            clock.emitting = false;
            break;
        }
        clock.cycleTime -= cycle;
        before = 0.0f;
        clock.nextBurst = 0;
    }
}

void ParticleSystem::Simulate(float dt) {
    Settle();
    Step(dt);
}

// Living particles move and expire before new ones are emitted, so the dead free their places
// under maxParticles and newcomers start at age 0 where they were emitted. Emission can stop while
// particles are still in flight, hence the check on emitting_ comes after the movement.
void ParticleSystem::Step(float dt) {
    if (dt <= 0.0f)
        return;
    dt = std::min(dt, MAX_STEP);
    glm::vec3 gravity(0.0f, -EARTH_GRAVITY * gravityModifier, 0.0f);
    // LOCAL velocities are in the object's frame, so the world's downward pull is turned into that
    // frame to keep pointing down however the object is rotated.
    if (simulationSpace == ParticleSpace::LOCAL)
        gravity = glm::inverse(EmitRotation()) * gravity;
    // Clamped at 0 so that strong damping halts a particle instead of reversing it: damping 20
    // over 0.1 s would otherwise give -1.
    float keep = std::max(0.0f, 1.0f - damping * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting_)
        return;
    EmitClock clock{emitting_, cycleTime_, emitDebt_, nextBurst_};
    Tick(clock, dt, [this](int count) {
        for (int i = 0; i < count; ++i)
            EmitOne();
    });
    emitting_ = clock.emitting;
    cycleTime_ = clock.cycleTime;
    emitDebt_ = clock.emitDebt;
    nextBurst_ = clock.nextBurst;
}

// LOCAL particles go through the transform as it is now, so they follow the object; WORLD ones
// stay where they were left.
glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSpace::WORLD ? p.position : transform().TransformPoint(p.position);
}

// Keys must be sorted by time. Before the first and after the last the end colour holds; between
// two it is blended, so t = 0.75 between keys at 0.5 and 1 gives an even mix. Without keys the
// start colour stays unchanged.
glm::vec4 ParticleSystem::ColorOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    glm::vec4 tint(1.0f);
    if (!colorOverLifetime.empty()) {
        const auto& keys = colorOverLifetime;
        if (t <= keys.front().time) {
            tint = keys.front().color;
        } else if (t >= keys.back().time) {
            tint = keys.back().color;
        } else {
            for (size_t i = 1; i < keys.size(); ++i) {
                if (t <= keys[i].time) {
                    float span = std::max(keys[i].time - keys[i - 1].time, 1e-6f);
                    tint = glm::mix(keys[i - 1].color, keys[i].color, (t - keys[i - 1].time) / span);
                    break;
                }
            }
        }
    }
    return p.color * tint;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * glm::mix(sizeOverLifetime.x, sizeOverLifetime.y, t);
}

// Adding a system twice keeps one entry, so it is not stepped twice in a frame.
void ParticleSimulation::Add(ParticleSystem* system) {
    for (auto& s : systems_) {
        if (s.Get() == system)
            return;
    }
    systems_.emplace_back(system);
}

void ParticleSimulation::Remove(ParticleSystem* system) {
    // Entries whose system no longer exists are dropped along the way.
    std::erase_if(systems_, [system](const Ref<ParticleSystem>& s) { return !s || s.Get() == system; });
}

// Returns a separate list, so Add and Remove may change systems_ while a caller walks the result.
std::vector<ParticleSystem*> ParticleSimulation::systems() const {
    std::vector<ParticleSystem*> out;
    for (auto& s : systems_) {
        if (ParticleSystem* p = s.Get())
            out.push_back(p);
    }
    return out;
}

// Only notes the frame; disabled systems note nothing, so no time passes for them.
void ParticleSimulation::AfterUpdate() {
    float dt = Time::deltaTime;
    for (ParticleSystem* p : systems()) {
        if (p->isActiveAndEnabled())
            p->Defer(dt);
    }
}

}  // namespace zv
