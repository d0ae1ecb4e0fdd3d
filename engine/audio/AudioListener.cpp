// SPDX-License-Identifier: MIT
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioMixer.h"

namespace zv {

// Changes only the game's own pause; the mixer keeps the application's in another flag.
void AudioListener::SetPause(bool paused) {
    AudioMixer::Get().SetPaused(paused);
}

bool AudioListener::paused() {
    return AudioMixer::Get().paused();
}

}  // namespace zv
