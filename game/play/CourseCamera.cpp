// SPDX-License-Identifier: MIT
#include "game/play/CourseCamera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"

namespace game {

// Checks each frame whether the current stage or the window size differs from what was last
// framed, and only then refits the camera. Refit measures the course's renderers and has FrameBox
// fit them within the margins that MarginsFor computes. framed_ changes only after success, so a
// newly loaded stage is tried again on later frames until it has been framed.
void CourseCamera::Update() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = gm ? gm->currStage.Get() : nullptr;
    if (!stage)
        return;
    if (stage == framed_.Get() && zv::Screen::width == width_ && zv::Screen::height == height_)
        return;
    Refit();
}

zv::ViewMargins CourseCamera::MarginsFor(int width, int height) const {
    zv::ViewMargins margins;
    // A view without area gets default margins, which also keeps the divisions by height below
    // away from zero.
    if (width <= 0 || height <= 0)
        return margins;
    // The UI's scale: its reference layout fitted whole into the view.
    float scale = std::min(static_cast<float>(width) / zv::Canvas::REFERENCE_WIDTH,
                           static_cast<float>(height) / zv::Canvas::REFERENCE_HEIGHT);
    float h = static_cast<float>(height);
    // Turns reference units into a fraction of the height. The cap of 0.4 on each band leaves at
    // least a fifth of the height for the course.
    margins.top = std::clamp(topReference * scale / h, 0.0f, 0.4f);
    margins.bottom = std::clamp(bottomReference * scale / h, 0.0f, 0.4f);
    margins.left = margins.right = std::clamp(sideFraction, 0.0f, 0.4f);
    return margins;
}

bool CourseCamera::Refit() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = gm ? gm->currStage.Get() : nullptr;
    zv::GameObject* course = gm ? gm->environment.Get() : nullptr;
    zv::Camera* camera = gameObject().GetComponent<zv::Camera>();
    if (!stage || !course || !camera)
        return false;
    zv::Box box;
    if (!zv::RendererBounds(*course, box))
        return false;
    width_ = zv::Screen::width;
    height_ = zv::Screen::height;
    if (!zv::FrameBox(*camera, box, camera->aspect(), MarginsFor(width_, height_)))
        return false;
    framed_ = stage;
    return true;
}

ZV_REGISTER_TYPE(CourseCamera) {
    type.Field("topReference", &CourseCamera::topReference)
        .Field("bottomReference", &CourseCamera::bottomReference)
        .Field("sideFraction", &CourseCamera::sideFraction);
}

}  // namespace game
