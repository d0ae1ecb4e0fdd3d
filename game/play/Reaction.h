// SPDX-License-Identifier: MIT
// How a character's figure reacts to what its body does, as a small state
// machine fed once a frame with the body's velocity, whether a magnet
// pulls it, wall hits and the finish: a stretch as a pull sets it off, a
// squash as it comes to a stop, a damped wobble after a wall, a hop and a
// spin in the finish. Its output is a pose for the figure alone (scale,
// lift, tilt); the body, and so the simulation, never sees it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

enum class REACTION { REST, LAUNCH, MOVING, STOP, WOBBLE, CHEER };

struct ReactionInput {
    glm::vec3 velocity{0.0f};
    bool pulled = false;
    bool finished = false;
    // A wall hit this frame: its horizontal normal (towards the character) and speed into it.
    bool hit = false;
    glm::vec3 hitNormal{0.0f};
    float hitSpeed = 0.0f;
};

struct ReactionPose {
    // Multiplies the figure's scale; volume kept (x * y * z = 1).
    glm::vec3 scale{1.0f};
    // Raises the figure, scene units.
    float lift = 0.0f;
    // Leans the figure about a horizontal axis, radians, and turns it about y.
    glm::vec3 tiltAxis{1.0f, 0.0f, 0.0f};
    float tilt = 0.0f;
    float spin = 0.0f;
};

class Reaction {
public:
    // Horizontal speeds, scene units a second: moving above, still below.
    static constexpr float MOVING_SPEED = 0.9f;
    static constexpr float STILL_SPEED = 0.35f;
    // A hit slower than this into the wall is no hit.
    static constexpr float HIT_SPEED = 1.0f;
    static constexpr float LAUNCH_SECONDS = 0.28f;
    static constexpr float STOP_SECONDS = 0.3f;
    static constexpr float WOBBLE_SECONDS = 0.6f;
    static constexpr float HOP_SECONDS = 0.36f;
    static constexpr int HOPS = 2;

    // One frame of `dt` seconds.
    const ReactionPose& Step(const ReactionInput& in, float dt);
    REACTION state() const { return state_; }
    const ReactionPose& pose() const { return pose_; }

private:
    void Enter(REACTION s);

    REACTION state_ = REACTION::REST;
    float time_ = 0.0f;
    float clock_ = 0.0f;
    bool moving_ = false;
    float wobbleAmount_ = 0.0f;
    glm::vec3 wobbleAxis_{1.0f, 0.0f, 0.0f};
    glm::vec3 stretchDir_{0.0f, 0.0f, 1.0f};
    ReactionPose pose_;
};

// The rotation about y that turns a figure whose face looks along `front`
// (at rest) to look from `from` towards `to`; identity when they are level
// and on top of each other.
glm::quat FaceTowards(const glm::vec3& from, const glm::vec3& to, const glm::vec3& front);

}  // namespace game
