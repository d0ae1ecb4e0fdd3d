// SPDX-License-Identifier: MIT
// Ties the gameplay screen's shutdown button to what it is for, without
// words, in the stages where it matters: a stage whose portal gate stands
// across the course (between a character's start and the finish), or whose
// stored solution presses the button.
//
// - Where the gate is in play the button carries a small copy of the gate
//   (`emblem`): a ring whose bars drop and rise with the gate's own, and a
//   soft fill inside while it is open. A press switches the pulls off, so
//   the bars of both lift together.
// - While a pull is on and the button can act (a use left, no shutdown under
//   way, the attempt undecided) a row of faint dots runs from the button to
//   the gate, or to each electromagnet that is on where no gate is in play,
//   and a soft pulse travels along it towards them, again and again. Where
//   the gate is in play the trail shows only while some character is still
//   in front of it (neither home nor through), and is back as soon as one is.
// - A press that acts sends a bright wave from the button to each
//   electromagnet it switches off and to the gate (while a character is in
//   front of it); a ring opens where each wave lands.
//
// Lives on the gameplay screen's object beside UIGameplay, which calls
// Pressed before it switches the magnets off. Looks only: nothing here
// touches a magnet, a body or the shutdown's uses. Every part is in the
// screen's template; nothing is made or freed after Start.
#pragma once

#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class GameObject;
class Image;
class RectTransform;
}  // namespace zv

namespace game {

class PortalShow;
class Stage;

class ShutdownLink : public zv::Component {
public:
    // Most targets a trail or a press reaches at once.
    static constexpr int MAX_TARGETS = 4;
    static constexpr int TRAIL_DOTS = 8;
    // A pulse runs the trail in PULSE_TRAVEL seconds, then the trail rests
    // until PULSE_SECONDS have passed and the next one leaves the button.
    static constexpr float PULSE_TRAVEL = 0.9f;
    static constexpr float PULSE_SECONDS = 1.5f;
    // The trail fades in and out over this long.
    static constexpr float TRAIL_FADE_SECONDS = 0.2f;
    // A press's wave reaches its target in WAVE_TRAVEL seconds; its ring
    // opens and fades there until WAVE_SECONDS.
    static constexpr float WAVE_TRAVEL = 0.3f;
    static constexpr float WAVE_SECONDS = 0.65f;
    // How far beside the ring's opening a character's straight way to the
    // finish may cross the gate's line and still count as going through it
    // (walls funnel the characters into it), scene units.
    static constexpr float COURSE_MARGIN = 1.5f;
    // How far from the gate's plane both ends must lie to be on its two
    // sides: a character that stands in it, or a way that runs along it
    // (as it settles, a character drifts by a hair), does not go through.
    static constexpr float SIDE_MIN = 0.3f;
    // Where a trail or a wave meets an electromagnet: the middle of its body.
    static constexpr float MAGNET_HEIGHT = 0.75f;

    // The full-screen node the trails and waves are placed in (its centre is
    // their origin); it draws below the buttons.
    zv::Ref<zv::RectTransform> layer;
    // MAX_TARGETS trails of TRAIL_DOTS dots each, trail by trail.
    std::vector<zv::Ref<zv::Image>> dots;
    // One wave head and one landing ring per target.
    std::vector<zv::Ref<zv::Image>> heads;
    std::vector<zv::Ref<zv::Image>> rings;
    // The gate's copy on the button: its bars, left to right, and its fill.
    zv::Ref<zv::GameObject> emblem;
    std::vector<zv::Ref<zv::RectTransform>> emblemBars;
    zv::Ref<zv::Image> emblemFill;
    // The opening of the emblem's ring, reference units.
    float emblemRadius = 17.0f;

    // Whether the straight way from `start` to `finish` goes through a gate
    // centred at `centre` whose opening, `halfWidth` either side of its
    // centre along `across`, faces along `normal`: the two ends lie on
    // opposite sides of the gate's plane (each at least SIDE_MIN from it)
    // and the way crosses the plane
    // within halfWidth + COURSE_MARGIN of the centre. Heights are ignored.
    static bool ThroughGate(glm::vec3 centre, glm::vec3 normal, glm::vec3 across, float halfWidth,
                            glm::vec3 start, glm::vec3 finish);
    // Whether a body at `position` is through a gate centred at `centre`
    // facing along `normal`, on its way to `finish`: on the finish's side of
    // the gate's plane, at least SIDE_MIN from it (one standing in the gate
    // has yet to pass). Heights are ignored.
    static bool PastGate(glm::vec3 centre, glm::vec3 normal, glm::vec3 finish, glm::vec3 position);
    // Brightness of trail dot `index` of TRAIL_DOTS while the pulse is at
    // `pulse` (0 leaving the button, 1 at the target, beyond 1 resting):
    // 0 far from the pulse, 1 where it is.
    static float DotGlow(int index, float pulse);

    void Start() override;
    void Update() override;
    // A press of the shutdown that acts, just before it switches the
    // electromagnets off: sends the waves where the link shows.
    void Pressed();

    // What the current stage asks for, decided once it is wired.
    bool needed() const { return needed_; }
    bool gateInPlay() const { return gateInPlay_; }
    // Some character is neither home nor through the gate in play.
    bool BeforeGate() const;
    // The trails as drawn this frame: how many, and how strongly (0..1).
    int trails() const { return trails_; }
    float trailStrength() const { return trailFade_; }
    // Where the pulse is: 0 at the button, 1 at the targets, above 1 resting.
    float pulse() const;
    // Waves under way.
    int waves() const;
    // The emblem's bars: 0 out of sight, 1 across its ring.
    float emblemClosed() const { return emblemClosed_; }

private:
    struct Target {
        zv::Ref<zv::GameObject> at;
        glm::vec3 offset{0.0f};
    };
    struct Wave {
        Target target;
        float age = -1.0f;
    };

    void Decide();
    // Fills `out` with the electromagnets whose pulls are on, each once
    // (at most `most`); returns how many.
    int PullsOn(std::array<zv::GameObject*, MAX_TARGETS>& out, size_t most) const;
    // Fills `out` with the trail's targets; returns how many.
    int TrailTargets(std::array<Target, MAX_TARGETS>& out) const;
    // Screen pixels into the layer's units, about its centre.
    glm::vec2 ToLayer(glm::vec2 pixel) const;
    bool OnLayer(const Target& target, glm::vec2& out) const;
    glm::vec2 ButtonCentre() const;
    void DrawTrails(int count, const std::array<Target, MAX_TARGETS>& targets);
    void DrawWaves(float dt);
    void DrawEmblem(float dt);
    void HideFrom(std::span<const zv::Ref<zv::Image>> images, size_t first);

    zv::Ref<Stage> decidedFor_;
    zv::Ref<PortalShow> gate_;
    // The gate's centre and facing, and the finish, as found by Decide.
    glm::vec3 gateCentre_{0.0f};
    glm::vec3 gateNormal_{0.0f};
    glm::vec3 finishAt_{0.0f};
    bool needed_ = false;
    bool gateInPlay_ = false;
    int trails_ = 0;
    float trailFade_ = 0.0f;
    float clock_ = 0.0f;
    float emblemClosed_ = 0.0f;
    float emblemTravel_ = 0.0f;
    std::array<Target, MAX_TARGETS> shown_{};
    std::array<Wave, MAX_TARGETS> waves_{};
    // The dots' own colour, which a pulse whitens.
    glm::vec4 dotColour_{1.0f};
    // Where the layer's centre is and how large a unit is, this frame.
    glm::vec2 layerCentre_{0.0f};
    float pixelsPerUnit_ = 1.0f;
};

}  // namespace game
