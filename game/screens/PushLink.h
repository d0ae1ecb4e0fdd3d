// SPDX-License-Identifier: MIT
// Shows, without words, what a push electromagnet waits for. A push pushes
// only bodies whose magnets are awake, and they wake when a pull first comes
// on; so a push switched on before any pull does nothing (PushShow's armed
// look). While a push stands armed in play, and no body is merely passing
// through the portal (which puts it to sleep for a moment):
//
// - a row of faint dots in the magnets' red runs from each pull
//   electromagnet of the stage to the push, a soft pulse travelling along
//   it from the pull to the push, again and again, as the shutdown button's
//   trail runs to what it switches off;
// - a bubble with a magnet in it bobs over the push: it needs a pull.
//
// When a pull wakes the bodies, a bright wave runs from each pull that is on
// to the push, a ring opens where it lands, the bubble pops and the dots
// fade. Only stages with a push show any of it.
//
// Lives on the gameplay screen's object; its parts are made once, when it
// starts, in a node of their own under the screen's buttons, and only
// placed, sized and shown after that. Looks only: nothing here touches a
// magnet or a body.
#pragma once

#include <array>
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

class ElectroMagnet;
class PushShow;
class Stage;

class PushLink : public zv::Component {
public:
    // Most trails at once (a trail joins one pull to one push) and most
    // pushes shown at once.
    static constexpr int MAX_TRAILS = 4;
    static constexpr int MAX_PUSHES = 2;
    // Where a trail leaves a pull and meets a push, scene units from the
    // middle of each body, so the dots stay clear of both.
    static constexpr float END_GAP = 0.75f;
    // The height of the push's top over its foot, scene units: the bubble
    // floats just above it on screen.
    static constexpr float BUBBLE_HEIGHT = 2.0f;
    // The bubble grows in over this long, and pops over POP_SECONDS.
    static constexpr float BUBBLE_IN_SECONDS = 0.25f;
    static constexpr float POP_SECONDS = 0.35f;

    void Start() override;
    void Update() override;

    // The node the parts are drawn in and the parts, made in Start: the
    // trails' dots, trail by trail (at least ShutdownLink's TRAIL_DOTS each,
    // more on a long way), a wave head and a ring per trail, a bubble (with
    // its magnet) per push.
    zv::RectTransform* layer() const { return layer_.Get(); }
    const std::vector<zv::Ref<zv::Image>>& dots() const { return dots_; }
    const std::vector<zv::Ref<zv::Image>>& heads() const { return heads_; }
    const std::vector<zv::Ref<zv::Image>>& rings() const { return rings_; }
    const std::vector<zv::Ref<zv::Image>>& bubbles() const { return bubbles_; }

    // The stage's pushes and pulls, as found once it is wired.
    int pushes() const { return pushCount_; }
    int pulls() const { return pullCount_; }
    // The trails as drawn this frame, and how strongly (0..1).
    int trails() const { return trails_; }
    float trailStrength() const { return trailFade_; }
    // Where the pulse is: 0 at the pulls, 1 at the push, above 1 resting.
    float pulse() const;
    // Waves under way.
    int waves() const;
    // Whether push `index` (of pushes()) is waiting for a pull, as shown.
    bool waiting(int index) const;
    // The push and the pull of trail `index` (of trails()).
    ElectroMagnet* trailPush(int index) const;
    ElectroMagnet* trailPull(int index) const;

private:
    struct Push {
        zv::Ref<PushShow> show;
        zv::Ref<ElectroMagnet> electro;
        bool waiting = false;
        // 0 hidden, 1 fully grown.
        float bubble = 0.0f;
        // Popping once woken: popAge runs from minus the wave's travel, the
        // bubble swelling away from 0 on.
        bool popping = false;
        float popAge = 0.0f;
    };
    struct Trail {
        int push = -1;
        int pull = -1;
    };
    struct Wave {
        int push = -1;
        int pull = -1;
        float age = -1.0f;
    };

    void Build();
    void Decide();
    // Some unfinished character or bomb is in the portal's layer: asleep
    // only while it passes, not waiting for a pull.
    bool AnyPassing() const;
    bool PullOn(const ElectroMagnet& electro) const;
    glm::vec2 ToLayer(glm::vec2 pixel) const;
    bool OnLayer(glm::vec3 world, glm::vec2& out) const;
    glm::vec3 Middle(const ElectroMagnet& electro) const;
    void DrawTrails();
    void DrawWaves(float dt);
    void DrawBubbles(float dt);

    zv::Ref<zv::RectTransform> layer_;
    std::vector<zv::Ref<zv::Image>> dots_;
    std::vector<zv::Ref<zv::Image>> heads_;
    std::vector<zv::Ref<zv::Image>> rings_;
    std::vector<zv::Ref<zv::Image>> bubbles_;
    std::vector<zv::Ref<zv::Image>> tails_;
    std::vector<zv::Ref<zv::Image>> faces_;
    std::vector<zv::Ref<zv::Image>> icons_;

    zv::Ref<Stage> decidedFor_;
    std::array<Push, MAX_PUSHES> pushes_{};
    std::array<zv::Ref<ElectroMagnet>, MAX_TRAILS> pulls_{};
    int pushCount_ = 0;
    int pullCount_ = 0;
    std::array<Trail, MAX_TRAILS> shown_{};
    std::array<Wave, MAX_TRAILS> waves_{};
    int trails_ = 0;
    float trailFade_ = 0.0f;
    float clock_ = 0.0f;
    float bob_ = 0.0f;
    glm::vec2 layerCentre_{0.0f};
    float pixelsPerUnit_ = 1.0f;
};

}  // namespace game
