// SPDX-License-Identifier: MIT
// The headless audio device: pulls from the mixer as much audio as the
// given real time holds and discards it, so voices advance and end exactly
// as they would through a sound card. Keeps the loudest sample of the last
// pull for tests and tools.
#pragma once

namespace zv {

class NullAudioDevice {
public:
    static void Advance(double seconds);
    static float lastPeak();
    // Forgets the fractional frame carried between pulls.
    static void Reset();
};

}  // namespace zv
