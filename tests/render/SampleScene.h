// SPDX-License-Identifier: MIT
// A scene like the game's, built in code for render tests and benchmarks:
// a camera over a floor, a light, the gradient sky, rows of lit shapes,
// particle effects and a UI layer of panels, icons and labels.
#pragma once

#include "engine/core/Scene.h"

namespace zvtest {

struct SampleSceneOptions {
    int objects = 40;
    int particleSystems = 2;
    // Approximate number of UI graphics (images and labels).
    int widgets = 20;
};

void BuildSampleScene(zv::Scene& scene, const SampleSceneOptions& options);

}  // namespace zvtest
