// SPDX-License-Identifier: MIT
// A per-scene service driven by the frame loop (physics world, tweens,
// animators, renderer). Scene::GetSystem<T>() makes one on first use.
#pragma once

namespace zv {

class Scene;

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // The scene that made this system (set as it is added; nullptr before).
    Scene* scene() const { return scene_; }
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
    // One physics step, after every FixedUpdate; contact callbacks go here.
    virtual void FixedStep() {}
    // After Update and the frame's routines: tweens, animators.
    virtual void AfterUpdate() {}
    // Front ends call this to draw the frame.
    virtual void Draw() {}
    // After the frame's destructions.
    virtual void EndOfFrame() {}

private:
    friend class Scene;
    Scene* scene_ = nullptr;
};

}  // namespace zv
