// SPDX-License-Identifier: MIT
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Ends the voices even if OnDestroy did not run. Stop needs only the mixer and this object's own
// ids, not the game object or the scene.
AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::Awake() {
    gameObject().scene().GetSystem<AudioSystem>().Add(this);
    if (playOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    // Unlike Awake, this copes with a scene that has no AudioSystem.
    if (auto* system = gameObject().scene().FindSystem<AudioSystem>())
        system->Remove(this);
}

// Restarts the main voice and leaves one-shots playing. The old voice is stopped even when the new
// one then cannot start for lack of a clip or because the source is disabled.
void AudioSource::Play() {
    AudioMixer& mixer = AudioMixer::Get();
    if (main_)
        mixer.Stop(main_);
    main_ = 0;
    if (!clip)
        return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on ", gameObject().name, ": cannot play while disabled or inactive");
        return;
    }
    // Brings the sent values level with the fields before the voice starts. Otherwise, with 1 last
    // sent, a voice started at 0.5 would stay there after volume went back to 1, as no difference
    // would be seen.
    SyncToMixer();
    main_ = mixer.Start(clip, volume, loop, mute);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot)
        return;
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on ", gameObject().name, ": cannot play while disabled or inactive");
        return;
    }
    SyncToMixer();
    // Start returns 0 for an empty clip, and then nothing is kept. The scale is stored for later
    // volume changes: at 0.8, volume 0.5 plays at 0.4 and volume 1 at 0.8.
    if (VoiceId id = AudioMixer::Get().Start(shot, volume * volumeScale, false, mute)) {
        oneShots_.emplace_back(id, volumeScale);
    }
}

void AudioSource::Stop() {
    AudioMixer& mixer = AudioMixer::Get();
    if (main_)
        mixer.Stop(main_);
    main_ = 0;
    for (auto& [id, scale] : oneShots_)
        mixer.Stop(id);
    oneShots_.clear();
}

bool AudioSource::isPlaying() {
    // Voices end inside the mixer, so the ids held here are stale until this call drops the
    // finished ones.
    SyncToMixer();
    return main_ != 0 || !oneShots_.empty();
}

int64_t AudioSource::timeSamples() {
    return main_ ? AudioMixer::Get().Position(main_) : -1;
}

void AudioSource::SetMute(bool value) {
    mute = value;
    SyncToMixer();
}

void AudioSource::SetVolume(float value) {
    volume = value;
    SyncToMixer();
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    SyncToMixer();
}

// Compares each field with the value last sent, so a change made without a setter still reaches
// the playing voices at the next call, and unchanged values cost no mixer call.
void AudioSource::SyncToMixer() {
    AudioMixer& mixer = AudioMixer::Get();
    if (mute != sentMute_) {
        if (main_)
            mixer.SetMute(main_, mute);
        for (auto& [id, scale] : oneShots_)
            mixer.SetMute(id, mute);
        sentMute_ = mute;
    }
    if (volume != sentVolume_) {
        if (main_)
            mixer.SetVolume(main_, volume);
        for (auto& [id, scale] : oneShots_)
            mixer.SetVolume(id, volume * scale);
        sentVolume_ = volume;
    }
    // One-shots are left out: they start with loop off and keep it off.
    if (loop != sentLoop_) {
        if (main_)
            mixer.SetLoop(main_, loop);
        sentLoop_ = loop;
    }
    if (main_ && !mixer.IsPlaying(main_))
        main_ = 0;
    std::erase_if(oneShots_, [&](const std::pair<VoiceId, float>& s) { return !mixer.IsPlaying(s.first); });
}

ZV_REGISTER_TYPE(AudioSource) {
    type.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

}  // namespace zv
