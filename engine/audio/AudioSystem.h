// SPDX-License-Identifier: MIT
// Once per frame, after Update: sends changed AudioSource fields to the
// mixer and, while no SDL device is open, lets the null device advance the
// voices by the frame's real time.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"

namespace zv {

class AudioSource;

class AudioSystem : public SceneSystem {
public:
    int Order() const override { return 30; }
    void AfterUpdate() override;

    void Add(AudioSource* source);
    void Remove(AudioSource* source);

private:
    std::vector<Ref<AudioSource>> sources_;
};

}  // namespace zv
