// SPDX-License-Identifier: MIT
#include "game/play/Reaction.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr float PI = 3.14159265f;

// A squash of `amount` (negative: stretch) that keeps the volume.
glm::vec3 Squash(float amount) {
    float y = 1.0f - amount;
    float side = 1.0f / std::sqrt(std::max(y, 0.2f));
    return {side, y, side};
}

}  // namespace

void Reaction::Enter(REACTION s) {
    state_ = s;
    time_ = 0.0f;
}

const ReactionPose& Reaction::Step(const ReactionInput& in, float dt) {
    dt = std::clamp(dt, 0.0f, 0.1f);
    time_ += dt;
    clock_ += dt;
    glm::vec3 flat(in.velocity.x, 0.0f, in.velocity.z);
    float speed = glm::length(flat);

    if (in.finished && state_ != REACTION::CHEER) {
        Enter(REACTION::CHEER);
    } else if (state_ != REACTION::CHEER) {
        if (in.hit && in.hitSpeed >= HIT_SPEED) {
            Enter(REACTION::WOBBLE);
            glm::vec3 n(in.hitNormal.x, 0.0f, in.hitNormal.z);
            float length = glm::length(n);
            // Leans back from the wall: about the wall's line, away from it.
            wobbleAxis_ = length > 1e-4f ? glm::cross(glm::vec3(0, 1, 0), n / length) : glm::vec3(1, 0, 0);
            wobbleAmount_ = std::clamp(in.hitSpeed * 0.09f, 0.12f, 0.38f);
        } else if (!moving_ && speed > MOVING_SPEED && in.pulled) {
            Enter(REACTION::LAUNCH);
        } else if (moving_ && speed < STILL_SPEED) {
            Enter(REACTION::STOP);
        }
        if (speed > MOVING_SPEED)
            moving_ = true;
        else if (speed < STILL_SPEED)
            moving_ = false;
    }

    ReactionPose pose;
    switch (state_) {
        case REACTION::REST: {
            // Breathing, so a still character is alive.
            pose.scale = Squash(0.025f * std::sin(clock_ * 2.0f * PI / 1.6f));
            break;
        }
        case REACTION::LAUNCH: {
            float u = std::min(time_ / LAUNCH_SECONDS, 1.0f);
            // Stretched at once, easing back with a little overshoot.
            float s = -0.2f * (1.0f - u) * std::cos(u * PI * 1.5f);
            pose.scale = Squash(s);
            if (u >= 1.0f)
                Enter(moving_ ? REACTION::MOVING : REACTION::REST);
            break;
        }
        case REACTION::MOVING: {
            // A slight stretch while it travels, more the faster it goes.
            pose.scale = Squash(-std::min(speed * 0.015f, 0.08f));
            if (!moving_)
                Enter(REACTION::REST);
            break;
        }
        case REACTION::STOP: {
            float u = std::min(time_ / STOP_SECONDS, 1.0f);
            // Squashed flat, springing back through a small stretch.
            float s = 0.24f * std::cos(u * PI * 1.5f) * (1.0f - u);
            pose.scale = Squash(s);
            if (u >= 1.0f)
                Enter(moving_ ? REACTION::MOVING : REACTION::REST);
            break;
        }
        case REACTION::WOBBLE: {
            float u = std::min(time_ / WOBBLE_SECONDS, 1.0f);
            float decay = (1.0f - u) * (1.0f - u);
            pose.tiltAxis = wobbleAxis_;
            pose.tilt = wobbleAmount_ * decay * std::cos(u * PI * 5.0f);
            pose.scale = Squash(0.15f * decay * std::cos(u * PI * 4.0f + 0.3f));
            if (u >= 1.0f)
                Enter(moving_ ? REACTION::MOVING : REACTION::REST);
            break;
        }
        case REACTION::CHEER: {
            float hop = time_ / HOP_SECONDS;
            if (hop < static_cast<float>(HOPS)) {
                float u = hop - std::floor(hop);
                pose.lift = 0.55f * std::sin(u * PI);
                // Stretched in the air, squashed as it takes off and lands.
                float ground = std::max(0.0f, 1.0f - std::min(u, 1.0f - u) * 6.0f);
                pose.scale = Squash(0.2f * ground - 0.12f * std::sin(u * PI));
                // One whole turn over the first hop.
                if (hop < 1.0f)
                    pose.spin = 2.0f * PI * u * u * (3.0f - 2.0f * u);
            } else {
                // Then a happy little bounce now and then.
                float u = std::fmod(time_ - HOPS * HOP_SECONDS, 1.4f) / 1.4f;
                pose.lift = u < 0.2f ? 0.12f * std::sin(u / 0.2f * PI) : 0.0f;
                pose.scale = Squash(0.03f * std::sin(clock_ * 2.0f * PI / 1.4f));
            }
            break;
        }
    }
    pose_ = pose;
    return pose_;
}

glm::quat FaceTowards(const glm::vec3& from, const glm::vec3& to, const glm::vec3& front) {
    glm::vec2 d(to.x - from.x, to.z - from.z);
    glm::vec2 f(front.x, front.z);
    if (glm::length(d) < 1e-4f || glm::length(f) < 1e-4f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    float want = std::atan2(d.x, d.y);
    float have = std::atan2(f.x, f.y);
    // A turn about +y by a takes (x, z) = (sin b, cos b) to (sin(b + a), cos(b + a)).
    return glm::angleAxis(want - have, glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace game
