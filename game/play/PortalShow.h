// SPDX-License-Identifier: MIT
// Shows whether the portal lets bodies through, without relying on colour.
// The portal passes a character or bomb only while its trigger is enabled,
// that is while every pulling electromagnet is off. While it is shut a
// portcullis of bars drops across the ring from its top, cross bars close
// the grid and the ring dims; while it is open the bars rise out of sight,
// a soft membrane breathes inside the ring and motes swirl inwards through
// it. The bars start to move on the frame the gate's state changes. Looks
// only: nothing here touches a body, a collider or a magnet.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class MeshRenderer;
}

namespace game {

class Portal;

class PortalShow : public zv::Component {
public:
    // Whose trigger is watched; the gate is open while it is enabled.
    zv::Ref<Portal> portal;
    // Vertical bars, left to right, dropping from the ring's top.
    std::vector<zv::Ref<zv::MeshRenderer>> bars;
    // Horizontal bars, top to bottom, closing the grid.
    std::vector<zv::Ref<zv::MeshRenderer>> crossBars;
    zv::Ref<zv::MeshRenderer> ring;
    zv::Ref<zv::MeshRenderer> membrane;
    // Small bodies circling inwards while the gate is open.
    std::vector<zv::Ref<zv::MeshRenderer>> motes;
    // The opening inside the ring, in the portal's own space.
    glm::vec3 centre{0.0f, 1.2f, 0.0f};
    float radius = 1.1f;
    float barWidth = 0.14f;
    // Time for the bars to drop fully or to rise fully.
    float moveSeconds = 0.3f;
    // How bright the ring stays while the gate is shut.
    float shutBrightness = 0.4f;

    void Start() override;
    void Update() override;

    // What the gate does now: true while bodies can pass.
    bool Open() const;
    // The state shown: flips on the frame the gate's state does.
    bool showsOpen() const { return open_; }
    // How far the bars have dropped: 0 out of sight, 1 across the ring.
    float closed() const { return closed_; }
    // One frame of the bars' travel from `closed` towards the gate's state
    // (shut or open) over `dt` seconds; at least a little on the frame the
    // state changes. Whatever shows the gate elsewhere steps with it.
    static float Toward(float closed, bool open, float dt, float moveSeconds);
    // The bars' eased drop for `closed`: they land with a soft stop.
    static float Eased(float closed) { return closed * closed * (3.0f - 2.0f * closed); }

private:
    void Place();

    bool open_ = true;
    float closed_ = 0.0f;
    float clock_ = 0.0f;
    glm::vec4 ringColour_{1.0f};
    float membraneAlpha_ = 0.35f;
};

}  // namespace game
