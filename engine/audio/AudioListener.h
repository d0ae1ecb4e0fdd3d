// SPDX-License-Identifier: MIT
// The global audio switch: pausing freezes every voice where it is (sources
// keep reporting isPlaying) until resumed.
#pragma once

namespace zv {

class AudioListener {
public:
    static void SetPause(bool paused);
    static bool paused();
};

}  // namespace zv
