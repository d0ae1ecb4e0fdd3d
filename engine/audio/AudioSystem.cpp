// SPDX-License-Identifier: MIT
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Time.h"

namespace zv {

// Remove only empties a source's slot; AfterUpdate erases empty slots, then syncs the rest before
// voices advance, so this frame's changes reach the mixer first.
void AudioSystem::Add(AudioSource* source) {
    sources_.emplace_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
    for (auto& ref : sources_) {
        if (ref == source)
            ref.Reset();
    }
}

void AudioSystem::AfterUpdate() {
    // Emptied refs must go first, because the loop below dereferences every one left.
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    for (auto& ref : sources_)
        ref->SyncToMixer();
    if (!SdlAudioDevice::IsOpen())
        NullAudioDevice::Advance(Time::unscaledDeltaTime);
}

}  // namespace zv
