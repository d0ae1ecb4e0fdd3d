// SPDX-License-Identifier: MIT
// The force solver: in every physics step, before the engine integrates it,
// each active magnet on a movable magnetable body receives the pole-charge
// force of every other active source and the result is applied at the
// magnet's position.
//
// The law, as the stages are tuned to it: a pair's size does not depend on
// the distance, only its direction does; the weighted pair term carries the
// two strengths squared; the running total is divided by the running count
// after every partner (neither a sum nor a mean, so the list order matters);
// the total is cut to MaxForce. Sources need a strength of at least
// SOURCE_THRESHOLD, and magnets sharing a parent object ignore each other.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/magnets/Pole.h"

namespace zv {
class Rigidbody;
class Transform;
}  // namespace zv

namespace game {

class Magnet;

class MagnetField : public zv::Component {
public:
    // 4 pi x 10, in single precision.
    static constexpr float GILBERT_CONSTANT = 125.66371f;
    // Weaker magnets still receive forces but never exert any.
    static constexpr float SOURCE_THRESHOLD = 5.0f;
    // Two magnets closer than this give a zero pair force.
    static constexpr float MIN_DISTANCE = 0.00001f;

    float Permeability = 0.05f;
    float MaxForce = 10000.0f;
    // An authoring drawing option; nothing reads it while playing.
    bool UseScaleForDebugDraw = false;

    // The pair force on magnet1 caused by magnet2, before the step's weighting.
    glm::vec3 CalculateGilbertForce(const Magnet& magnet1, const Magnet& magnet2) const;

    // Solves over the game manager's magnet list.
    void FixedUpdate() override;
    // One step over the first `count` entries of a list (entries destroyed
    // since the list was made are skipped, as receivers and as sources).
    void Solve(const std::vector<zv::Ref<Magnet>>& magnets, int count);
    // The force Solve would apply to magnets[index], or zero when that entry
    // receives none; for tools and tests.
    glm::vec3 ForceOn(const std::vector<zv::Ref<Magnet>>& magnets, int count, int index);

private:
    // One magnet as the step sees it, read once: forces applied in the step
    // act only when the engine integrates it, so every pair of the step
    // sees the same positions.
    struct Entry {
        Magnet* magnet = nullptr;
        zv::Rigidbody* receiverBody = nullptr;
        const zv::Transform* parent = nullptr;
        glm::vec3 position{0.0f};
        double strength = 0.0;
        Pole pole = Pole::North;
        bool source = false;
    };
    void Gather(const std::vector<zv::Ref<Magnet>>& magnets, int count);
    glm::dvec3 TotalOn(size_t receiver) const;
    // The total cut to MaxForce, in `out`; false when that is not a finite
    // vector, which must never reach the physics.
    bool Limit(const glm::dvec3& total, glm::vec3& out) const;
    void ReportNonFinite(const Entry& entry);

    // Kept between steps only for its capacity: a step allocates nothing.
    std::vector<Entry> entries_;
    bool reportedNonFinite_ = false;
};

}  // namespace game
