// SPDX-License-Identifier: MIT
// The headless audio device: advances the mixer by as much audio as the
// given real time holds, so voices advance and end exactly as they would
// through a sound card. Nobody hears it, so it computes no sample unless
// asked to (SetMixing): then it mixes, discards the sound and keeps the
// loudest sample of the last pull for tests and tools. Its recording form
// (Record) mixes too and keeps every sample, for tests that listen to a
// whole run.
#pragma once

#include <vector>

namespace zv {

class NullAudioDevice {
public:
    static void Advance(double seconds);
    // 0 unless mixing.
    static float lastPeak();
    // Off by default and after Reset.
    static void SetMixing(bool mixing);
    // Mixes and appends every frame pulled (interleaved, as the device would
    // get them) to `into` until called with nullptr or Reset.
    static void Record(std::vector<float>* into);
    // Forgets the fractional frame carried between pulls; stops mixing and recording.
    static void Reset();
};

}  // namespace zv
