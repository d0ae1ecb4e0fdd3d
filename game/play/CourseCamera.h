// SPDX-License-Identifier: MIT
// Keeps the whole course in view on the main camera, in a window of any
// shape. When a stage has loaded, or the window changes shape, the camera
// (keeping its angle and field of view) moves to the nearest place from
// which everything the stage draws fits inside the view, clear of the
// gameplay screen's top bar and bottom strip.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraFit.h"
#include "game/play/Stage.h"

namespace game {

class CourseCamera : public zv::Component {
public:
    // Bands kept clear at the top (level, countdown, progress bar) and the
    // bottom (banner), in the UI's reference units; they scale with the UI.
    float topReference = 300.0f;
    float bottomReference = 170.0f;
    // Kept clear on the left and right, as a fraction of the width.
    float sideFraction = 0.03f;

    void Update() override;

    // Frames the current stage now; false when there is none or no camera.
    bool Refit();
    // The clear parts of a width x height pixel view.
    zv::ViewMargins MarginsFor(int width, int height) const;

private:
    zv::Ref<Stage> framed_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace game
