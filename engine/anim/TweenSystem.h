// SPDX-License-Identifier: MIT
// Runs the scene's tweens once per frame, after Update. Tweens started from
// a completion callback begin on the next frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/SceneSystem.h"

namespace zv {

class GameObject;
struct TweenState;

class TweenSystem : public SceneSystem {
public:
    int Order() const override { return 20; }
    void AfterUpdate() override;

    void Add(std::shared_ptr<TweenState> tween);
    int Kill(const GameObject& target, bool complete);
    size_t activeCount() const;

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::vector<std::shared_ptr<TweenState>> added_;
    bool updating_ = false;
};

}  // namespace zv
