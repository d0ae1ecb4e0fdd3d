// SPDX-License-Identifier: MIT
// An animator's states as a data asset. Each state has a duration, may loop,
// animates properties of objects below the animator (by path, "" for the
// animator's own object) through keyframes, and calls named operations at
// given times:
//
//   { "asset": "AnimatorController", "defaultState": "Idle",
//     "states": [ { "name": "Exit", "duration": 0.5,
//       "tracks": [ { "path": "Panel", "property": "ANCHORED_POSITION",
//                     "keys": [ { "time": 0, "value": [0, 0], "ease": "OUT_QUAD" },
//                               { "time": 0.5, "value": [0, -2000] } ] },
//                   { "path": "Panel", "property": "ACTIVE",
//                     "keys": [ { "time": 0.5, "value": [0] } ] } ],
//       "events": [ { "time": 0.5, "operation": "InactiveObj" } ] } ] }
//
// A key's value has as many numbers as its property needs: 2 for
// ANCHORED_POSITION, 3 for LOCAL_POSITION, SCALE (1 = uniform) and ROTATION
// (Euler degrees; 1 = about z), 4 for COLOR, 1 for ALPHA and ACTIVE (0 or 1,
// never blended). A key's ease shapes the segment from it to the next key.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/resources/Asset.h"

namespace zv {

enum class TrackProperty { ANCHORED_POSITION, LOCAL_POSITION, SCALE, ROTATION, COLOR, ALPHA, ACTIVE };

struct Keyframe {
    float time = 0.0f;
    std::vector<float> value;
    Ease ease = Ease::LINEAR;
};

struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::LOCAL_POSITION;
    // Sorted by time when the controller is first used.
    std::vector<Keyframe> keys;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    // Passed to operations that take a string, a number (float, int, bool).
    std::string text;
    float number = 0.0f;
};

struct AnimatorState {
    std::string name;
    float duration = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

class AnimatorController : public Asset {
public:
    std::string defaultState;
    std::vector<AnimatorState> states;

    // nullptr when there is no state of that name.
    const AnimatorState* FindState(const std::string& name) const;
    // Sorts keys and events by time and checks durations and value sizes;
    // logs each fault once (naming the asset) and drops what is unusable.
    void Prepare();

private:
    bool prepared_ = false;
};

}  // namespace zv
