// SPDX-License-Identifier: MIT
// WAV files through SDL and the rate conversion: refused or a finite clip within its limits.
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (zvfuzz::QuietLog(), true);
    (void)quiet;
    auto clip = zv::AudioClip::FromWav(std::vector<uint8_t>(data, data + size), "Fuzz");
    if (!clip)
        return 0;
    ZV_FUZZ_CHECK(clip->channels() == 1 || clip->channels() == 2);
    ZV_FUZZ_CHECK(clip->length() <= zv::AudioClip::MAX_SECONDS + 1.0);
    for (float s : clip->samples())
        ZV_FUZZ_CHECK(std::isfinite(s));
    // The mixer sends only finite samples in range.
    auto& mixer = zv::AudioMixer::Get();
    mixer.Reset();
    mixer.Start(clip, 1.0f, true, false);
    float out[256 * zv::AudioMixer::CHANNELS];
    mixer.Mix(out, 256);
    for (float s : out)
        ZV_FUZZ_CHECK(std::isfinite(s) && s >= -1.0f && s <= 1.0f);
    mixer.Reset();
    return 0;
}
